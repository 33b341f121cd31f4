# bash completion for varnopel-split                       -*- shell-script -*-
# Installed as share/bash-completion/completions/varnopel-split, where
# bash-completion loads it on first use. The option list is checked against
# `varnopel-split --help' by a test (tests/packaging).

_varnopel_split()
{
    local cur prev words cword split
    _init_completion -s || return

    # After "--" every word is a file.
    local i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            _filedir
            return
        fi
    done

    case $prev in
        --sort)
            COMPREPLY=($(compgen -W 'asc desc' -- "$cur"))
            return
            ;;
        --order | --name-order)
            COMPREPLY=($(compgen -W 'numeric dictionary' -- "$cur"))
            return
            ;;
        --eol)
            COMPREPLY=($(compgen -W 'keep same crlf cr lf' -- "$cur"))
            return
            ;;
        --encoding)
            COMPREPLY=($(compgen -W 'same utf8 utf8-bom sjis eucjp jis utf16le utf16be ansi' -- "$cur"))
            return
            ;;
        --out | --temp-dir)
            _filedir -d
            return
            ;;
        --delimiter)
            # Quoted as typed: a bare ; or | would end the command.
            local d
            for d in tab , '\;' '\|'; do
                [[ $d == "$cur"* ]] && COMPREPLY+=("$d")
            done
            return
            ;;
        --files | --lines | --head | --size | --header | --seed | --only | --digits | --key)
            # A number or a list of numbers: nothing to offer.
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--files --lines --head --size --deal --reverse
            --shuffle --seed --sort --dedup --key --order --memory --temp-dir --name-order --csv --delimiter --out
            --encoding --eol --digits
            --only --header --force --replace --plan --detect --quiet -q --help -h
            --version -V --' -- "$cur"))
        return
    fi
    _filedir
} &&
    complete -F _varnopel_split varnopel-split

# ex: filetype=sh
