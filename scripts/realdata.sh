#!/usr/bin/env bash
# Real Japanese text from Debian packages through varnopel-split: dictionaries
# in EUC-JP (skkdic, edict, mecab-ipadic) and a sample of the Japanese manual
# pages (manpages-ja, UTF-8), each in the code pages iconv can convert it to.
# Prints one table and a summary. A report, not a gate: it exits 0.
#
#   scripts/realdata.sh [PATH/TO/varnopel-split]
#
# Packages are fetched with `apt-get download` into ${REALDATA_DIR:-/tmp/
# varnopel-realdata} and kept there for the next run. REALDATA_MANPAGES sets
# how many manual pages are sampled (default 100).
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
binary="$(realpath "${1:-$here/../build/src/varnopel-split}")"
[ -x "$binary" ] || { echo "no varnopel-split at $binary (build it, or give its path)"; exit 0; }
dir="${REALDATA_DIR:-/tmp/varnopel-realdata}"
mkdir -p "$dir/deb" "$dir/root"

cd "$dir/deb" || exit 0
for package in skkdic edict mecab-ipadic manpages-ja; do
  ls "${package}"_*.deb >/dev/null 2>&1 || apt-get download "$package" 2>/dev/null ||
    echo "cannot download $package: left out"
done
for deb in *.deb; do
  [ -e "$deb" ] && dpkg-deb -x "$deb" "$dir/root"
done

# nkf gives a second opinion on the code page; without it that column is left out.
if ! command -v nkf >/dev/null && [ "$(id -u)" = 0 ]; then
  apt-get install -y -qq nkf >/dev/null 2>&1 || echo "cannot install nkf: its column is left out"
fi

python3 "$here/realdata.py" "$binary" "$dir" "${REALDATA_MANPAGES:-100}"
exit 0
