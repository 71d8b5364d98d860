#!/bin/bash
# Completes zuvgaz-cli command lines with the bash completion the package installs and compares
# the candidates offered. Usage: test_completion.sh <completion file>
set -u
source /usr/share/bash-completion/bash_completion
source "$1"
# Options of the completion being run; nothing runs one here.
compopt() { :; }
cd "$(mktemp -d)" || exit 1
mkdir folder
touch recording.replay report.pdf book.xlsx events.csv

failures=0
# complete "<line, the cursor at its end>" "<expected candidates, sorted, space-separated>"
complete_line() {
    local line=$1 expected=$2
    COMP_LINE=$line
    COMP_POINT=${#line}
    # The words as readline splits them, ":" included ("sqlite:" "x" are three words).
    local split
    split=$(sed -E 's/:/ : /g; s/ +/ /g' <<<"$line")
    read -r -a COMP_WORDS <<<"$split"
    [[ $line == *" " || $line == *: ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _zuvgaz_cli zuvgaz-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$line' -> '$got', expected '$expected'"
        failures=$((failures + 1))
    else
        echo "ok: '$line' -> '$got'"
    fi
}

complete_line "zuvgaz-cli " "all events history main measurements scan"
complete_line "zuvgaz-cli m" "main measurements"
complete_line "zuvgaz-cli --simulate scan --" "--log --simulate"
complete_line "zuvgaz-cli --replay rec" "recording.replay"
complete_line "zuvgaz-cli --simulate all --pdf " "folder report.pdf"
complete_line "zuvgaz-cli --simulate all --xlsx " "book.xlsx folder"
complete_line "zuvgaz-cli --simulate events --csv " "events.csv folder"
complete_line "zuvgaz-cli --simulate all --fi" "--fio"
complete_line "zuvgaz-cli --simulate events --c" "--csv"
complete_line "zuvgaz-cli --history " "postgresql:// sqlite:"
complete_line "zuvgaz-cli --history sqlite:" "book.xlsx events.csv folder/ recording.replay report.pdf"
complete_line "zuvgaz-cli --history sqlite:re" "recording.replay report.pdf"
complete_line "zuvgaz-cli --history sqlite:h.sqlite history " \
    "alarms devices downloads due events export exposure import init measurements overdue-use"
complete_line "zuvgaz-cli --history sqlite:h.sqlite history e" "events export exposure"
complete_line "zuvgaz-cli --history sqlite:h.sqlite history due --" "--tsv --within"
complete_line "zuvgaz-cli --history sqlite:h.sqlite history due --within " ""
complete_line "zuvgaz-cli --history sqlite:h.sqlite history due --within 30 --t" "--tsv"
complete_line "zuvgaz-cli --history sqlite:h.sqlite history exposure --" "--device --from --to --tsv"
complete_line "zuvgaz-cli --history sqlite:h.sqlite history alarms --" "--device --from --to --tsv"
complete_line "zuvgaz-cli --history sqlite:h.sqlite history overdue-use --" \
    "--device --from --to --tsv"
complete_line "zuvgaz-cli --history sqlite:h.sqlite history events --" "--device --from --to --tsv"
complete_line "zuvgaz-cli --history sqlite:h.sqlite history downloads --" "--device --tsv"
complete_line "zuvgaz-cli --history sqlite:h.sqlite history devices --" "--tsv"
complete_line "zuvgaz-cli --history sqlite:h.sqlite history export --" \
    "--department --device --fio --from --pdf --position --to --xlsx"
complete_line "zuvgaz-cli --history sqlite:h.sqlite history export --pdf " "folder report.pdf"
complete_line "zuvgaz-cli --history sqlite:h.sqlite history import rec" "recording.replay"
complete_line "zuvgaz-cli --device " ""
complete_line "zuvgaz-cli --simulate --sim-events " ""
complete_line "zuvgaz-cli --simulate events --fa" "--fast --fast-settle"
complete_line "zuvgaz-cli --simulate --sim-payload " "182 20 244"
complete_line "zuvgaz-cli --simulate --sim-p" "--sim-payload --sim-per-interval"
complete_line "zuvgaz-cli --simulate --fast-settle 20 --sim-interval 15 ev" "events"
# Each command's own options; a value is never taken for the command.
complete_line "zuvgaz-cli --" "--device --fast --fast-settle --help --history --log --record \
--replay --sim-answer-ms --sim-channels --sim-events --sim-interval --sim-measurements \
--sim-payload --sim-per-interval --simulate --tsv --version"
complete_line "zuvgaz-cli --simulate main --" "--device --fast --fast-settle --history --log \
--record --replay --sim-answer-ms --sim-channels --sim-events --sim-interval --sim-measurements \
--sim-payload --sim-per-interval --simulate --tsv"
complete_line "zuvgaz-cli --simulate events --" "--csv --device --fast --fast-settle --history \
--log --record --replay --sim-answer-ms --sim-channels --sim-events --sim-interval \
--sim-measurements --sim-payload --sim-per-interval --simulate --tsv"
complete_line "zuvgaz-cli --simulate all --" "--department --device --fast --fast-settle --fio \
--history --log --name --pdf --position --record --replay --sim-answer-ms --sim-channels \
--sim-events --sim-interval --sim-measurements --sim-payload --sim-per-interval --simulate --tsv \
--xlsx"
complete_line "zuvgaz-cli --simulate scan --t" ""
complete_line "zuvgaz-cli --simulate all --fio " ""
complete_line "zuvgaz-cli --fio A --simulate m" "main measurements"
complete_line "zuvgaz-cli --simulate --record rec" "recording.replay"
complete_line "zuvgaz-cli --history sqlite:h.sqlite history init --" ""

[[ $failures -eq 0 ]] || { echo "$failures failed"; exit 1; }
