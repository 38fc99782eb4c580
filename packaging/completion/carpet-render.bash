# bash completion for carpet-render                              -*- shell-script -*-
# shellcheck shell=bash

_carpet_render() {
    # _init_completion sets all four; words and cword go unused here.
    # shellcheck disable=SC2034
    local cur prev words cword
    _init_completion -n = || return

    case $prev in
        --format)
            mapfile -t COMPREPLY < <(compgen -W 'png svg pdf rects pattern' -- "$cur")
            return ;;
        --depth)
            mapfile -t COMPREPLY < <(compgen -W 'auto' -- "$cur")
            return ;;
        -o | --output | --from)
            _filedir
            return ;;
        --seed | --pattern | --size | --colours | --dpi | -j | --jobs)
            return ;;
    esac

    case $cur in
        --output=*)
            cur=${cur#--output=}
            _filedir
            return ;;
        -*)
            mapfile -t COMPREPLY < <(compgen -W '--seed --pattern --from --size --depth
                --colours --dpi -o --output --format -j --jobs -q --quiet -h --help --version --' \
                -- "$cur")
            return ;;
    esac
} && complete -F _carpet_render carpet-render
