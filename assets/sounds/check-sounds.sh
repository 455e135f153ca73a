#!/usr/bin/env bash
# Verifies the generated sound files (see make-sounds.sh) and prints a table:
#
#   file      duration  peak   start   tail   size   kbps  result
#
# Every MP3 is decoded with `lame --decode`, which honours the encoder delay
# and padding stored in the LAME tag just as gapless players do, so the
# numbers describe what the program will actually play.
#
#   start  time of the first sample above -40 dBFS
#   tail   time from the last sample above -40 dBFS to the end of the file
#
# A file fails if it is missing, not 44.1 kHz mono, silent, peaks at or above
# -0.1 dBFS, starts later than 10 ms, or is too long (voices 2.5 s, the
# "right answer" cue 0.7 s, the "try again" cue 0.8 s).  The voices together
# must stay under 1 MB.  Exit status is non-zero if anything fails.
#
# Usage: ./check-sounds.sh [--phonemes] [FOLDER]
#   --phonemes  instead, list each number's words, the phonemes espeak-ng is
#               given (pronunciation-ar.txt) in espeak and IPA notation, and
#               what espeak-ng would have made of the bare Arabic text
#   FOLDER      where the sounds are (default: this script's folder)
set -euo pipefail
export LC_ALL=C.UTF-8

mode=check
if [[ ${1:-} == --phonemes ]]; then
    mode=phonemes
    shift
fi
dir=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)}

need=(sox lame)
[[ $mode == phonemes ]] && need=(espeak-ng)
for tool in "${need[@]}"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "check-sounds: $tool not found (Debian package: $tool)" >&2
        exit 2
    fi
done

if [[ $mode == phonemes ]]; then
    declare -A ph=()
    while IFS=$'\t' read -r n p; do
        [[ -z $n || $n == \#* ]] && continue
        ph[$n]=$p
    done < "$dir/pronunciation-ar.txt"
    while IFS=$'\t' read -r n words; do
        [[ -z $n || $n == \#* ]] && continue
        if [[ -n ${ph[$n]:-} ]]; then
            spoken=${ph[$n]}
        else
            spoken=$(espeak-ng -v ar -q -x -- "$words" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//')
        fi
        ipa=$(espeak-ng -v ar -q --ipa -- "[[$spoken]]" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//')
        bare=$(espeak-ng -v ar -q -x -- "$words" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//')
        printf '%s\t%s\t%s\t/%s/\t(text alone: %s)\n' "$n" "$words" "$spoken" "$ipa" "$bare"
    done < "$dir/numbers-ar.txt"
    exit 0
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The files and their purposes, from the program's one list of cues.
cue_list=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../../common/sound/cues.txt
files=()
declare -A purpose=()
while read -r p f; do
    [[ -z $p || $p == \#* ]] && continue
    files+=("$f")
    purpose[$f]=$p
done < "$cue_list"
((${#files[@]})) || { echo "check-sounds: no cues in $cue_list" >&2; exit 2; }

printf '%-11s %8s %7s %7s %7s %7s %5s  %s\n' \
    file "dur(s)" "peak" "start" "tail" "bytes" kbps result
failed=0
voice_bytes=0
for f in "${files[@]}"; do
    path=$dir/$f
    case ${purpose[$f]} in
        right-answer) max=0.7 ;;
        wrong-answer) max=0.8 ;;
        *) max=2.5 ;;
    esac
    if [[ ! -s $path ]]; then
        printf '%-11s %8s %7s %7s %7s %7s %5s  %s\n' "$f" - - - - - - "FAIL: missing"
        failed=1
        continue
    fi
    bytes=$(stat -c %s "$path")
    [[ ${purpose[$f]} == number-* ]] && voice_bytes=$((voice_bytes + bytes))

    if ! lame --quiet --decode "$path" "$tmp/d.wav" 2>/dev/null; then
        printf '%-11s %8s %7s %7s %7s %7s %5s  %s\n' "$f" - - - - "$bytes" - "FAIL: cannot decode"
        failed=1
        continue
    fi
    rate=$(soxi -r "$tmp/d.wav")
    chans=$(soxi -c "$tmp/d.wav")

    # One pass over the samples: count, peak, first/last sample above -40 dBFS.
    read -r count peak first last < <(
        sox "$tmp/d.wav" -t dat - | awk '
            BEGIN { thr = exp(-40 / 20 * log(10)); first = -1; last = -1; n = 0; pk = 0 }
            /^;/ { next }
            {
                v = $2 < 0 ? -$2 : $2
                if (v > pk) pk = v
                if (v > thr) { if (first < 0) first = n; last = n }
                n++
            }
            END { print n, pk, first, last }')

    row=$(awk -v n="$count" -v pk="$peak" -v a="$first" -v z="$last" \
              -v r="$rate" -v c="$chans" -v b="$bytes" -v max="$max" '
        BEGIN {
            dur = n / r
            pkdb = pk > 0 ? 20 * log(pk) / log(10) : -999
            kbps = dur > 0 ? b * 8 / dur / 1000 : 0
            why = ""
            if (r != 44100 || c != 1) why = why sprintf("; %d Hz %d ch", r, c)
            if (a < 0) why = why "; silent"
            else if (a / r > 0.010) why = why "; starts late"
            if (dur > max) why = why sprintf("; longer than %.1f s", max)
            if (pkdb >= -0.1) why = why "; clips"
            start = a < 0 ? "-" : sprintf("%.1fms", a / r * 1000)
            tail = z < 0 ? "-" : sprintf("%.1fms", (n - 1 - z) / r * 1000)
            printf "%8.3f %7s %7s %7s %7d %5.0f  %s", dur, sprintf("%.2fdB", pkdb), start, tail, b, kbps, \
                why == "" ? "ok" : "FAIL:" substr(why, 2)
        }')
    printf '%-11s %s\n' "$f" "$row"
    [[ $row == *FAIL* ]] && failed=1
done

printf 'voices total: %d bytes' "$voice_bytes"
if ((voice_bytes >= 1000000)); then
    printf '  FAIL: 1 MB or more\n'
    failed=1
else
    printf '\n'
fi
if ((failed)); then
    echo "check-sounds: FAILED" >&2
    exit 1
fi
echo "check-sounds: all files ok"
