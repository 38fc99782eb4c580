# bash completion for carpet, the window                         -*- shell-script -*-
# shellcheck shell=bash

_carpet() {
    # _init_completion sets all four; words and cword go unused here.
    # shellcheck disable=SC2034
    local cur prev words cword
    _init_completion || return

    case $cur in
        -*)
            mapfile -t COMPREPLY < <(compgen -W '-h --help --help-all -v --version
                -platform -display' -- "$cur")
            return ;;
    esac
    case $prev in
        -platform | -display)
            return ;;
    esac
    # The picture whose carpet the window opens.
    _filedir '@(png|PNG|svg|SVG)'
} && complete -F _carpet carpet
