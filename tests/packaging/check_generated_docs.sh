#!/usr/bin/env bash
# check_generated_docs.sh MAN_PAGE BASH_COMPLETION ZSH_COMPLETION
# The files varnopel-split-doc writes must be well-formed: groff has nothing
# to say about the page, and each shell reads its completion without a
# syntax error. A tool that is missing (groff, zsh) is said and skipped.
set -uo pipefail
page=$1
bash_completion=$2
zsh_completion=$3

status=0
checked=()
if command -v groff >/dev/null; then
  lint=$(groff -man -ww -z "$page" 2>&1)
  if [ -n "$lint" ]; then
    echo "groff -man -ww -z $page:"
    echo "$lint"
    status=1
  fi
  checked+=("groff")
else
  echo "groff is not installed: the page is not checked"
fi
bash -n "$bash_completion" || status=1
checked+=("bash -n")
if command -v zsh >/dev/null; then
  zsh -n "$zsh_completion" || status=1
  checked+=("zsh -n")
else
  echo "zsh is not installed: its completion is not checked"
fi
[ "$status" -eq 0 ] && echo "well-formed for: ${checked[*]}"
exit "$status"
