#!/usr/bin/env bash
# Loads the completions of carpet-render and carpet into bash, zsh and fish, each as a
# user's shell loads them, and checks what each offers for a table of command lines.
# Usage: completion_test.sh COMPLETION_FOLDER
set -uo pipefail
folder=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
touch poster.png picture.svg notes.txt
mkdir pictures
failures=0

# expect SHELL LINE WANTED UNWANTED: what the shell offers for LINE (the word after its
# last space completed) holds every word of WANTED and none of UNWANTED.
expect() {
    local shell=$1 line=$2 wanted=$3 unwanted=$4 offered word
    offered=$("offered_$shell" "$line" 2>&1)
    for word in $wanted; do
        grep -qw -- "$word" <<<"$offered" ||
            { echo "FAIL $shell '$line': '$word' not offered; offered: $offered"; failures=$((failures + 1)); }
    done
    for word in $unwanted; do
        ! grep -qw -- "$word" <<<"$offered" ||
            { echo "FAIL $shell '$line': '$word' offered; offered: $offered"; failures=$((failures + 1)); }
    done
}

offered_bash() {
    bash --norc --noprofile -c '
        source /usr/share/bash-completion/bash_completion
        source "$1/carpet-render.bash"
        source "$1/carpet.bash"
        read -r -a COMP_WORDS <<<"$2"
        [[ $2 == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE=$2
        COMP_POINT=${#COMP_LINE}
        "$(complete -p "${COMP_WORDS[0]}" | sed -n "s/.*-F \([^ ]*\) .*/\1/p")"
        printf "%s\n" "${COMPREPLY[@]}"' bash "$folder" "$1"
}

offered_zsh() {
    mkdir -p "$scratch/zsh"
    cp "$folder/_carpet-render" "$folder/_carpet" "$scratch/zsh/"
    # The terminal's escapes (colours, cursor moves) between the words go.
    zsh -f "$here/zsh_offers.zsh" "$scratch/zsh" "$scratch" "$1" |
        sed 's/\x1b\[[0-9;?]*[A-Za-z]//g'
}

offered_fish() {
    # fish expands $argv itself.
    # shellcheck disable=SC2016
    fish --no-config -c 'source $argv[1]/carpet-render.fish; source $argv[1]/carpet.fish
                         complete -C"$argv[2]"' "$folder" "$1"
}

for shell in bash zsh fish; do
    expect "$shell" 'carpet-render --format ' 'png svg pdf rects pattern' 'poster.png'
    expect "$shell" 'carpet-render --depth ' 'auto' 'poster.png'
    expect "$shell" 'carpet-render -o ' 'poster.png notes.txt pictures' ''
    expect "$shell" 'carpet-render --from ' 'poster.png picture.svg' ''
    expect "$shell" 'carpet-render --for' '--format' '--from'
    expect "$shell" 'carpet-render --seed 7 --q' '--quiet' ''
    expect "$shell" 'carpet-render --col' '--colours' ''
    expect "$shell" 'carpet-render --colours ' '' 'poster.png picture.svg'
    expect "$shell" 'carpet ' 'poster.png picture.svg' ''
    expect "$shell" 'carpet --vers' '--version' '--help'
done
# bash and zsh offer the window only the pictures it opens.
for shell in bash zsh; do
    expect "$shell" 'carpet ' 'pictures' 'notes.txt'
done

if [ "$failures" -ne 0 ]; then
    echo "completion_test: $failures failed"
    exit 1
fi
echo "completion_test: bash, zsh and fish offer what they should"
