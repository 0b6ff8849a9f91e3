#!/usr/bin/env bash
# How much of real Greek and Cyrillic text the sample alphabets can hold, through scrivel-text:
# the words of Debian's spelling dictionaries (hunspell-el, -ru, -uk, -be, -bg, -sr) and the sentence
# lines of the message catalogues installed on this machine (msgunfmt of
# /usr/share/locale/LANG/LC_MESSAGES/*.mo, in UTF-8 by msgconv). A text is writable when scrivel-text -s takes it and
# scrivel-text -u gives back the same bytes.
#
#   bench/alphabet_coverage.sh [BIN_DIR [TABLE_DIR]]
#
# BIN_DIR holds scrivel-text (build/release/bin by default); TABLE_DIR the alphabets' .UNI
# tables (BIN_DIR by default; another directory compares other tables). Needs gettext (msgunfmt)
# and the hunspell packages.
set -euo pipefail
bin=${1:-build/release/bin}
tables=${2:-$bin}
convert="$bin/scrivel-text"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Converts file (UTF-8, one text a line) to the alphabet and back, 500 lines at a time. Lines
# that scrivel-text refuses are taken out one by one (it names the first it cannot write);
# prints "written of all" and, on standard error, the characters that the refused lines lacked.
coverage() {
    local file=$1 alphabet=$2 all refused=0 line chunk
    all=$(wc -l < "$file")
    : > "$work/refused"
    rm -f "$work"/chunk.*
    split -l 500 -a 5 "$file" "$work/chunk."
    for chunk in "$work"/chunk.*; do
        while ! "$convert" -s -a "$tables/$alphabet.UNI" -o "$work/codes" "$chunk" \
            2> "$work/err"; do
            line=$(sed -n 's/.*line \([0-9]*\), column.*/\1/p' "$work/err" | head -n 1)
            if [ -z "$line" ]; then
                cat "$work/err" >&2
                return 1
            fi
            sed -n 's/.*: \(U+[0-9A-F]*\).*/\1/p' "$work/err" | head -n 1 >> "$work/refused"
            sed -i "${line}d" "$chunk"
            refused=$((refused + 1))
        done
        "$convert" -u -a "$tables/$alphabet.UNI" -o "$work/back" "$work/codes"
        cmp -s "$work/back" "$chunk" || { echo "not the same bytes back" >&2; return 1; }
    done
    echo "$((all - refused)) of $all"
    if [ -s "$work/refused" ]; then
        sort "$work/refused" | uniq -c | sort -rn | head -n 12 | tr '\n' ' ' >&2
        echo >&2
    fi
}

percent() { # "written of all" -> the share
    awk '{ printf "%.3f %%", 100 * $1 / $3 }' <<< "$1"
}

echo "| text | alphabet | writable | share |"
echo "|---|---|---|---|"
for entry in el_GR:GREEK ru_RU:CYRILLIC uk_UA:CYRILLIC be_BY:CYRILLIC bg_BG:CYRILLIC sr_RS:SRMK; do
    dic=${entry%%:*}
    alphabet=${entry##*:}
    set=$(sed -n 's/^SET \([^ \r]*\).*/\1/p' "/usr/share/hunspell/$dic.aff")
    tail -n +2 "/usr/share/hunspell/$dic.dic" | iconv -f "$set" -t UTF-8 |
        sed 's/[/\t ].*//; s/\r$//; /^$/d; $a\' > "$work/words"
    figures=$(coverage "$work/words" "$alphabet")
    echo "| $dic.dic words | $alphabet | $figures | $(percent "$figures") |"
done

# Every msgstr of a catalogue, its escapes undone, one text line a line, where the line holds a
# letter of the script (Greek U+0370..U+03FF, Cyrillic U+0400..U+04FF).
sentences() {
    local lang=$1 script=$2 mo
    for mo in /usr/share/locale/"$lang"/LC_MESSAGES/*.mo; do
        { msgunfmt --no-wrap "$mo" | msgconv --no-wrap -t UTF-8; } 2> /dev/null || true
    done | perl -CSD -ne '
        BEGIN { our $s = ""; our $in = 0 }
        sub flush { our ($s, $in); if ($in) { for (split /\n/, $s) { s/\r//g; print "$_\n" if /'"$script"'/ } } $s = ""; $in = 0 }
        if (/^msgstr(\[\d+\])? "(.*)"$/) { flush(); $s = $2; $in = 1; next }
        if (/^"(.*)"$/ && $in) { $s .= $1; next }
        flush();
        END { flush() }
    ' | perl -CSD -pe 's/\\(.)/$1 eq "n" ? "\n" : $1 eq "t" ? "\t" : $1/ge' |
        perl -CSD -ne 'print if /'"$script"'/'
}

for entry in 'el:GREEK:\p{Greek}' 'ru:CYRILLIC:\p{Cyrillic}' 'uk:CYRILLIC:\p{Cyrillic}' \
    'sr:SRMK:\p{Cyrillic}' 'mk:SRMK:\p{Cyrillic}'; do
    IFS=: read -r lang alphabet script <<< "$entry"
    sentences "$lang" "$script" > "$work/lines"
    catalogues=$(ls /usr/share/locale/"$lang"/LC_MESSAGES/*.mo 2> /dev/null | wc -l)
    figures=$(coverage "$work/lines" "$alphabet")
    echo "| $lang sentence lines ($catalogues catalogues) | $alphabet | $figures | $(percent "$figures") |"
done
