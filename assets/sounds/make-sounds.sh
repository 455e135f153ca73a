#!/usr/bin/env bash
# Regenerates all of Kelvaro's sound files from the sources in this folder.
#
#   wav/1.mp3 ... wav/50.mp3   the numbers 1-50 spoken in Arabic (espeak-ng)
#   2.mp3                      "right answer" cue: a quick rising C-major
#                              arpeggio of soft marimba-like tones (sox synth)
#   4.mp3                      "try again" cue: two soft, warm, falling low
#                              tones (sox synth)
#
# Sources:
#   numbers-ar.txt        N<TAB>Arabic words (fully vowelled), one number a line
#   pronunciation-ar.txt  N<TAB>espeak-ng phonemes: how each number is spoken
#                         (see the comments in that file for why it is needed)
#
# Every file is trimmed so that the sound starts at its very first sample,
# peak-normalised to -1 dBFS (measured on the decoded MP3, so the encoder's
# overshoot is accounted for), given a short fade-out so it never ends in a
# click, and encoded as 44.1 kHz mono CBR MP3.  LAME writes its Info/LAME tag
# with the encoder delay and padding; gapless-aware decoders (FFmpeg,
# libmpg123, GStreamer, lame --decode) use it to drop the encoder's
# ~25 ms of lead-in, so playback starts immediately.
#
# Output is reproducible: sox runs in repeatable mode (-R) without dither,
# and espeak-ng and lame are deterministic.
#
# Usage: ./make-sounds.sh      (run check-sounds.sh afterwards to verify)
set -euo pipefail
export LC_ALL=C.UTF-8

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$here"

# --- tools -----------------------------------------------------------------
missing=()
for tool in espeak-ng sox lame; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if ((${#missing[@]})); then
    echo "make-sounds: missing tool(s): ${missing[*]}" >&2
    echo "make-sounds: on Debian/Ubuntu install them with:" >&2
    echo "    sudo apt-get install ${missing[*]}" >&2
    exit 1
fi

# --- settings --------------------------------------------------------------
RATE=44100          # output sample rate (Hz)
PEAK_DB=-1          # target peak level of the decoded MP3 (dBFS)
TRIM_DB=-50         # leading/trailing sound below this (re peak) is cut
LEAD_MS=1           # kept before the first sample above TRIM_DB (faded in)
TAIL_MS=10          # kept after the last sample above TRIM_DB
FADE_OUT_MS=20      # fade-out at the very end (covers the tail)
VOICE_KBPS=64       # speech is narrow-band; 64 kbps mono is plenty
CUE_KBPS=96         # the cues have bright overtones, give them a bit more

# espeak-ng: Arabic voice, a little slower than the default 175 wpm so that
# young children can follow, slightly raised pitch, default amplitude (the
# level is normalised afterwards anyway).
ESPEAK_ARGS=(-v ar -s 140 -p 55 -a 100)

LAME_ARGS=(--quiet --noreplaygain -q 2 -m m --cbr)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# awk helper: floating point arithmetic for the shell.
calc() { awk "BEGIN { printf \"%.6f\", $* }"; }

# bounds FILE DB -> "first last count": indices of the first and last sample
# whose magnitude exceeds DB dBFS, and the file's sample count.
bounds() {
    sox "$1" -t dat - | awk -v db="$2" '
        BEGIN { thr = exp(db / 20 * log(10)); first = -1; last = -1; n = 0 }
        /^;/ { next }
        {
            v = $2 < 0 ? -$2 : $2
            if (v > thr) { if (first < 0) first = n; last = n }
            n++
        }
        END { print first, last, n }'
}

# peak_db FILE -> peak level in dBFS
peak_db() {
    sox "$1" -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }'
}

# finish IN OUT KBPS: trim, fade, normalise and encode IN (any sox-readable
# audio) into the MP3 file OUT.
finish() {
    local in=$1 out=$2 kbps=$3
    local first last count start end gain pk

    # 44.1 kHz mono float, normalised so TRIM_DB is relative to the peak.
    sox -R "$in" -r "$RATE" -c 1 -e floating-point -b 32 "$tmp/norm.wav" \
        gain -n "$PEAK_DB"

    read -r first last count < <(bounds "$tmp/norm.wav" "$((PEAK_DB + TRIM_DB))")
    if ((first < 0)); then
        echo "make-sounds: $in is silent" >&2
        exit 1
    fi
    start=$((first - LEAD_MS * RATE / 1000))
    ((start < 0)) && start=0
    end=$((last + 1 + TAIL_MS * RATE / 1000))
    ((end > count)) && end=$count

    sox -R "$tmp/norm.wav" "$tmp/trim.wav" \
        trim "${start}s" "=${end}s" \
        fade t "$((first - start))s" -0 "$(calc "$FADE_OUT_MS / 1000")"

    # Encode, decode and measure the peak the encoder actually produces; MP3
    # coding moves the peak by a few tenths of a dB, not quite predictably.
    # Retry with a corrected gain and keep the encoding whose decoded peak is
    # closest to PEAK_DB (stop early once within 0.1 dB).
    local err best=1000
    gain=$PEAK_DB
    for _ in 1 2 3 4 5 6; do
        sox -R -D "$tmp/trim.wav" -b 16 "$tmp/enc.wav" gain -n "$gain"
        lame "${LAME_ARGS[@]}" -b "$kbps" "$tmp/enc.wav" "$tmp/enc.mp3"
        lame --quiet --decode "$tmp/enc.mp3" "$tmp/dec.wav"
        pk=$(peak_db "$tmp/dec.wav")
        err=$(calc "($pk) - ($PEAK_DB)")
        if awk "BEGIN { e = $err; if (e < 0) e = -e; b = $best; if (b < 0) b = -b; exit !(e < b) }"; then
            best=$err
            cp "$tmp/enc.mp3" "$out"
        fi
        awk "BEGIN { exit !($err <= 0.1 && $err >= -0.1) }" && break
        gain=$(awk "BEGIN { g = $gain - ($err); printf \"%.6f\", (g > -0.1 ? -0.1 : g) }")
    done
}

# --- voices ----------------------------------------------------------------
mkdir -p wav

declare -A words=() phonemes=()
while IFS=$'\t' read -r n text; do
    [[ -z $n || $n == \#* ]] && continue
    words[$n]=$text
done < numbers-ar.txt
while IFS=$'\t' read -r n ph; do
    [[ -z $n || $n == \#* ]] && continue
    phonemes[$n]=$ph
done < pronunciation-ar.txt

for n in $(seq 1 50); do
    if [[ -z ${words[$n]:-} ]]; then
        echo "make-sounds: numbers-ar.txt has no entry for $n" >&2
        exit 1
    fi
    if [[ -n ${phonemes[$n]:-} ]]; then
        say="[[${phonemes[$n]}]]"
    else
        say=${words[$n]}
    fi
    espeak-ng "${ESPEAK_ARGS[@]}" -w "$tmp/voice.wav" -- "$say"
    finish "$tmp/voice.wav" "wav/$n.mp3" "$VOICE_KBPS"
    printf 'wav/%s.mp3\t%s\n' "$n" "${words[$n]}"
done

# --- cues ------------------------------------------------------------------
# note OUT FREQ LENGTH DECAY_DB LEVEL_DB ATTACK RELEASE: one sine partial
# with an ATTACK-long quarter-sine rise, an exponential decay of DECAY_DB
# over LENGTH (sox's exp wave, one cycle per note, amplitude-modulating the
# sine), and a RELEASE-long fade so it ends smoothly at zero.
note() {
    local out=$1 freq=$2 len=$3 decay=$4 level=$5 attack=$6 release=$7
    sox -R -n -r "$RATE" -c 1 -e floating-point -b 32 "$out" \
        synth "$len" sine "$freq" \
        synth "$len" exp amod "$(calc "1 / $len")" 0 0 0 "$(calc "$decay / 2")" \
        fade q "$attack" -0 "$release" \
        gain "$level"
}

# mix OUT DELAY:FILE...: mix the files, each starting DELAY seconds in.
mix() {
    local out=$1 item i=0
    local parts=()
    shift
    for item in "$@"; do
        sox -R "${item#*:}" "$tmp/mixpart$i.wav" pad "${item%%:*}"
        parts+=("$tmp/mixpart$i.wav")
        i=$((i + 1))
    done
    if ((${#parts[@]} == 1)); then
        cp "${parts[0]}" "$out"
    else
        sox -R -m "${parts[@]}" "$out"
    fi
}

# mallet STEM FREQ LENGTH DECAY_DB LEVEL_DB: marimba-like tone, a strong
# fundamental plus a quiet, quickly dying fourth partial for the soft "tock"
# of the mallet.
mallet() {
    local stem=$1 freq=$2 len=$3 decay=$4 level=$5
    note "$tmp/$stem-1.wav" "$freq" "$len" "$decay" "$level" 0.003 0.01
    note "$tmp/$stem-4.wav" "$(calc "$freq * 4")" 0.12 60 "$((level - 18))" 0.002 0.01
    mix "$tmp/$stem.wav" "0:$tmp/$stem-1.wav" "0:$tmp/$stem-4.wav"
}

# hum STEM FREQ LENGTH DECAY_DB LEVEL_DB RELEASE: warm, rounded tone:
# fundamental with soft second and third harmonics (dying away a little
# faster, so the tone mellows as it fades) and a gentle 12 ms attack.
hum() {
    local stem=$1 freq=$2 len=$3 decay=$4 level=$5 release=$6
    note "$tmp/$stem-1.wav" "$freq" "$len" "$decay" "$level" 0.012 "$release"
    note "$tmp/$stem-2.wav" "$(calc "$freq * 2")" "$len" "$((decay + 6))" "$((level - 10))" 0.012 "$release"
    note "$tmp/$stem-3.wav" "$(calc "$freq * 3")" "$len" "$((decay + 12))" "$((level - 20))" 0.012 "$release"
    mix "$tmp/$stem.wav" "0:$tmp/$stem-1.wav" "0:$tmp/$stem-2.wav" "0:$tmp/$stem-3.wav"
}

# 2.mp3, right answer: C6 E6 G6 C7, 70 ms apart, the last one ringing out.
mallet right-1 1046.50 0.30 30 -3
mallet right-2 1318.51 0.30 30 -2
mallet right-3 1567.98 0.30 30 -1
mallet right-4 2093.00 0.44 36 0
mix "$tmp/right.wav" \
    "0:$tmp/right-1.wav" "0.07:$tmp/right-2.wav" \
    "0.14:$tmp/right-3.wav" "0.21:$tmp/right-4.wav"
finish "$tmp/right.wav" 2.mp3 "$CUE_KBPS"
printf '2.mp3\tright answer\n'

# 4.mp3, try again: E4 then C4, soft and unhurried.
hum again-1 329.63 0.30 10 0 0.05
hum again-2 261.63 0.48 24 0 0.15
mix "$tmp/again.wav" "0:$tmp/again-1.wav" "0.27:$tmp/again-2.wav"
finish "$tmp/again.wav" 4.mp3 "$CUE_KBPS"
printf '4.mp3\ttry again\n'
