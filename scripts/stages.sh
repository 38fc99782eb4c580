# shellcheck shell=bash
# One line a stage, for the scripts that run many (test.sh, check-commands.sh): what a
# stage prints goes to the file $log, and its last lines are shown when it fails. The
# caller sets log and stage_prefix, the name each line starts with.
# shellcheck disable=SC2154

# Prints a duration in seconds as minutes and seconds.
duration() {
    if [ "$1" -ge 60 ]; then
        printf '%d min %d s' $(($1 / 60)) $(($1 % 60))
    else
        printf '%d s' "$1"
    fi
}

# Runs one stage, a title and a command, with its output in the log; its status is the
# command's.
run_stage() {
    local title=$1 begun=$SECONDS
    shift
    printf '%s: %s ... ' "$stage_prefix" "$title"
    printf '\n==== %s: %s\n' "$title" "$*" >>"$log"
    if "$@" >>"$log" 2>&1; then
        echo "done ($(duration $((SECONDS - begun))))"
        return 0
    fi
    echo "FAILED ($(duration $((SECONDS - begun))))"
    echo "---- the last lines of $log:"
    tail -n 40 "$log"
    return 1
}
