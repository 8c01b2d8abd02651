#!/usr/bin/env bash
# Every speed measure of the program against the tool a user would otherwise reach for, as
# whole processes in one run: QuenzaRen started from the command line ("/p folder/ /e mode /x",
# offscreen, its settings in a private INI) and the baseline take turns on fresh copies of the
# same files, for a number of rounds. Prints one row per measure: the medians, the ratio of
# the medians (and the highest ratio of one round), the goal and whether the median meets it
# ("met" / "not met"). Besides the pairs: the start, read and show of the files against
# `ls -l`, the empty-folder start, the peak memory of the replace run (/usr/bin/time %M), and,
# when their programs are built, the Format preview after a key (bench_format) and the tag
# reading against TagLib (bench_tags). Run by hand; not part of the test suite (CI runs it
# once on 300 files and 1 round only to keep it working).
#
#   bash bench/bench_all.sh [build-dir] [file-count] [rounds] [only]
#
# build-dir defaults to ./build-tests, the test build (RelWithDebInfo, what the goals are set for),
# file-count to 30000, rounds to 5; `only`, a regular expression, keeps the measures whose
# name it matches (all by default). The goals are set for 30,000 files and 5 rounds on a quiet
# machine; a smaller count gives smaller, noisier figures. Measures whose baseline tool is
# missing (and cannot be installed) are skipped with a note. Everything happens below a fresh
# temporary folder: the files, HOME, XDG_CONFIG_HOME (settings and the tag library's
# registration) and the program folder with its logs. The large 0xFF file (1 GiB at 30,000
# files, proportionally smaller below) lives there too and is removed at the end.
set -euo pipefail

build_dir=${1:-build-tests}
count=${2:-30000}
rounds=${3:-5}
only=${4:-}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program="$build_dir/mainwindow/QuenzaRen"
regsvr="$build_dir/platform/quenza-regsvr"
library="$build_dir/orvane/libOrvaneMP3.so"
for needed in "$program" "$regsvr" "$library"; do
    if [[ ! -e "$needed" ]]; then
        echo "$needed not found; build first or pass the build folder" >&2
        exit 1
    fi
done
program=$(realpath "$program")
regsvr=$(realpath "$regsvr")
library=$(realpath "$library")

# The baselines' tools; a machine without root simply skips what is missing.
if [[ $(id -u) -eq 0 ]]; then
    "$root/scripts/setup.sh" time rename python3-mutagen file findutils coreutils bc >&2 ||
        echo "note: could not install every baseline tool; missing ones are skipped" >&2
fi
for tool in /usr/bin/time bc; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is needed to time the runs" >&2
        exit 1
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quenza-bench-all-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/Tessaly" "$work/home" "$work/program"
cp "$build_dir"/mainwindow/*.txt "$work/program/" 2>/dev/null || true
ini="$work/config/Tessaly/Quenza Renamer.ini"
quenza_env=(env HOME="$work/home" XDG_CONFIG_HOME="$work/config"
            QUENZA_PROGRAM_DIR="$work/program" QT_QPA_PLATFORM=offscreen)
# In the bench's own registry: run as root, the tool would otherwise register the library for
# all users, over the registration the run command made, pointing at this build.
"${quenza_env[@]}" QUENZA_REGISTRY_SCOPE=user "$regsvr" /s "$library" >/dev/null

# The clock in seconds, read by the shell itself: a `date` started to read it would add its own
# start (a few milliseconds) to every measure. Some locales write the fraction after a comma.
now_into() {  # variable
    local -n into=$1
    into=${EPOCHREALTIME/,/.}
}

median() {
    printf '%s\n' "$@" | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The settings every measure shares, then the measure's own lines ("key=value"). The program
# saves its settings on closing, so each run starts from a fresh copy of these.
write_ini() {
    local shared=(chkRealtimePreview=0 chkSimulation=0 chkFiles=1 chkDirs=0 chkSub=0
                  chkOnlyRenameSelected=0 chkProcessFilename=1 chkProcessFileExt=0
                  hideSystemFolders=0 uncheckSubsdirsAtStartup=0)
    {
        echo "[General]"
        # A key the measure sets itself is written once, with the measure's value.
        local line
        for line in "${shared[@]}"; do
            if ! printf '%s\n' "$@" | grep -q "^${line%%=*}="; then
                echo "$line"
            fi
        done
        printf '%s\n' "$@"
    } >"$work/settings.ini"
}

any_status=0

# Runs a command, appending its wall time to the array named by $1 and its cpu time (user +
# system) to the array named by $2; its peak resident memory (KiB) is left in last_kib.
last_kib=0
timed() {
    local -n walls=$1 cpus=$2
    shift 2
    local start end
    now_into start
    local status=0
    /usr/bin/time -f '%U %S %M' -o "$work/cpu.txt" "$@" >/dev/null 2>"$work/stderr.txt" ||
        status=$?
    now_into end
    # A run that reads and renames nothing ends with a status of its own ("no run: ..."); the
    # measures of reading only accept it.
    if (( status != 0 && !any_status )); then
        echo "failed ($status): $*" >&2
        cat "$work/stderr.txt" >&2
        exit 1
    fi
    walls+=("$(echo "$end - $start" | bc -l)")
    cpus+=("$(awk 'END { print $1 + $2 }' "$work/cpu.txt")")
    last_kib=$(awk 'END { print $3 }' "$work/cpu.txt")
}

# Times QuenzaRen in `mode` on `folder`, into the arrays named by $1 and $2.
timed_quenza() {  # walls cpus folder mode
    rm -f "$work/program/log.txt" "$work/program/errors.txt"
    cp "$work/settings.ini" "$ini"
    # The environment of quenza_env, put straight into the program's as a person's shell puts
    # it: an `env` in between would add its own start to the program's times only.
    local -x HOME="$work/home" XDG_CONFIG_HOME="$work/config" QUENZA_PROGRAM_DIR="$work/program" \
        QT_QPA_PLATFORM=offscreen
    timed "$1" "$2" "$program" /p "$3/" /e "$4" /x
}

make_files() {
    rm -rf "$1"
    mkdir -p "$1"
    (cd "$1" && seq -f "file%05g.txt" 1 "$count" | xargs touch)
}

# Files of $1 whose name matches the glob $2.
count_named() { find "$1" -maxdepth 1 -type f -name "$2" | wc -l; }

expect() {  # what measured count expected
    if [[ "$2" -ne "$3" ]]; then
        echo "$1: $2 of $3 files as expected" >&2
        exit 1
    fi
}

# "met" or "not met": whether `value` meets `goal` ("<= 1.5", "< 60").
judge() {  # value goal
    awk -v v="$1" -v op="${2%% *}" -v limit="${2##* }" \
        'BEGIN { print ((op == "<") ? (v < limit) : (v <= limit)) ? "met" : "not met" }'
}

rows=()
goals_met=0
goals_missed=0
# One row: `judged` says what the goal applies to: "ratio" (now / baseline), "value" (now
# itself) or "none" (a row shown for reading only).
add_row() {  # name now baseline-name baseline judged goal [round ratios...]
    local name=$1 ours=$2 base_name=$3 base=$4 judged=$5 goal=$6
    shift 6
    local ratio="" worst="" verdict=""
    if [[ -n "$base" ]]; then
        # A baseline below the clock's resolution (cpu times of small runs) gives no ratio.
        if awk -v b="$base" 'BEGIN { exit !(b > 0) }'; then
            ratio=$(printf '%6.2f' "$(echo "$ours / $base" | bc -l)")
        else
            ratio="n/a"
        fi
        base=$(printf '%8.3f' "$base")
    fi
    if (($#)); then
        worst=$(printf '%6.2f' "$(printf '%s\n' "$@" | sort -g | tail -1)")
    fi
    case $judged in
        ratio) [[ $ratio == n/a ]] && verdict="unmeasured" || verdict=$(judge "$ratio" "$goal") ;;
        value) verdict=$(judge "$ours" "$goal") ;;
    esac
    case $verdict in
        met) goals_met=$((goals_met + 1)) ;;
        "not met") goals_missed=$((goals_missed + 1)) ;;
    esac
    rows+=("$(printf '%-40s %9.3f  %-26s %8s  %6s  %6s  %-22s %s' \
        "$name" "$ours" "$base_name" "$base" "$ratio" "$worst" "$goal" "$verdict")")
    echo "${rows[-1]}" >&2
}

# One measure over the 30,000 files: QuenzaRen in `mode` with the INI lines, against the
# baseline command (run inside the folder), taking turns; `check` verifies each side's result.
folder="$work/files"
# The goals of the wall and the cpu time, as ratios to the baseline.
wall_goal="<= 1.5"
cpu_goal="<= 2"
replace_kib=()
pair_run() {  # name mode baseline-name baseline-command check-glob check-count -- ini...
    local name=$1 mode=$2 base_name=$3 base_cmd=$4 glob=$5 want=$6
    shift 7
    wanted "$name" || return 0
    write_ini "$@"
    local qw=() qc=() bw=() bc=() ratios=() i
    for (( i = 0; i < rounds; ++i )); do
        make_files "$folder"
        sync
        timed_quenza qw qc "$folder" "$mode"
        [[ $mode == modereplace ]] && replace_kib+=("$last_kib")
        expect "$name (QuenzaRen)" "$(eval "$glob")" "$want"
        make_files "$folder"
        sync
        timed bw bc bash -c "cd '$folder' && $base_cmd"
        expect "$name ($base_name)" "$(eval "$glob")" "$want"
        ratios+=("$(echo "${qw[-1]} / ${bw[-1]}" | bc -l)")
    done
    add_row "$name" "$(median "${qw[@]}")" "$base_name" "$(median "${bw[@]}")" ratio "$wall_goal" \
        "${ratios[@]}"
    add_row "  (cpu)" "$(median "${qc[@]}")" "" "$(median "${bc[@]}")" ratio "$cpu_goal"
}

have() { command -v "$1" >/dev/null 2>&1; }
wanted() { [[ -z "$only" || "$1" =~ $only ]]; }
skipped=()

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
load_start=$(cut -d' ' -f1-3 /proc/loadavg)

# --- Attrib tab: the date run and the attribute run against the core utilities ---
find_all="find . -maxdepth 1 -type f -print0"
date_glob="find '$folder' -maxdepth 1 -type f -newermt '2020-05-17 13:45:09' ! -newermt '2020-05-17 13:45:10' | wc -l"
pair_run "Date run (Modified, date+time)" modedate "find|xargs touch -m -d" \
    "$find_all | xargs -0 touch -m -d '2020-05-17 13:45:10'" "$date_glob" "$count" -- \
    "optAttrib=1" "chkDateCreated=0" "chkDateAccessed=0" "chkDateModified=1" \
    "chkDateDate=1" "chkDateTime=1" "dtDate=2020-05-17" "dtTime=13:45:10"
protected_glob="find '$folder' -maxdepth 1 -type f ! -perm /222 | wc -l"
pair_run "Attribute run (write-protect)" modeattrib "find|xargs chmod a-w" \
    "$find_all | xargs -0 chmod a-w" "$protected_glob" "$count" -- \
    "optAttrib=0" "chkR=1" "chkH=2" "chkS=2" "chkA=2"

# --- Rename runs against the Perl rename tool ---
if have file-rename; then
    names="find . -maxdepth 1 -type f -name 'file*' -printf '%f\\0' | file-rename -0"
    pair_run "Replace run" modereplace "file-rename" \
        "$names 's/file/item/'" "count_named '$folder' 'item*.txt'" "$count" -- \
        "optReplace=0" "txtFind=file" "txtReplace=item" "chkCaseSensitive=0" \
        "txtReplaceStart=0" "txtReplaceCount=0"
    pair_run "Enum run" modeenum "file-rename" \
        "$names 'our \$n; \$_ = sprintf(\"%05d_%s\", ++\$n, \$_)'" \
        "count_named '$folder' '[0-9][0-9][0-9][0-9][0-9]_file*.txt'" "$count" -- \
        "chkEnumTab=0" "txtEnumFormat=<ENUM>_<FULLNAME>" "txtEnumZeros=5" "txtEnumStart=1" \
        "txtEnumStep=1" "chkEnumAutoZeros=0" "chkEnumResetBetweenDirs=0"
    pair_run "Case run (upper)" modecase "file-rename" \
        "$names 's/^([^.]*)/\\U\$1/'" "count_named '$folder' 'FILE*.txt'" "$count" -- \
        "Case1=1" "Case2=0" "chkExceptionsEnabled=0"
    pair_run "Add run" modeadd "file-rename" \
        "$names 's/^/new_/'" "count_named '$folder' 'new_file*.txt'" "$count" -- \
        "optAddCrop=0" "txtAdd=new_" "txtAddPos=0" "optAddBegEnd=0"
    pair_run "Crop run" modecrop "file-rename" \
        "$names 's/^file//'" "count_named '$folder' '[0-9]*.txt'" "$count" -- \
        "optAddCrop=1" "txtCropNumber=4" "txtCropPos=0" "optCropBegEnd=0"
    if ((${#replace_kib[@]})); then
        add_row "Peak memory, replace run (MiB)" "$(echo "$(median "${replace_kib[@]}") / 1024" |
            bc -l)" "" "" value "< 60"
    fi
else
    skipped+=("rename runs: file-rename is missing (Debian package rename)")
fi

# --- Start, read and show the files, then close, against `ls -l` of the folder ---
any_status=1
# Find text empty: the run is not enabled, so the process reads the folder once and closes.
write_ini "optReplace=0" "txtFind=" "txtReplace=x"
mkdir -p "$work/empty"
if wanted "Start, read and show" || wanted "Empty-folder start"; then
    make_files "$folder"
    sw=() sc=() lw=() lc=() ew=() ec=() ratios=()
    for (( i = 0; i < rounds; ++i )); do
        timed_quenza sw sc "$folder" modereplace
        timed lw lc ls -l "$folder"
        timed_quenza ew ec "$work/empty" modereplace
        ratios+=("$(echo "${sw[-1]} / ${lw[-1]}" | bc -l)")
    done
    if wanted "Start, read and show"; then
        add_row "Start, read and show, close" "$(median "${sw[@]}")" "ls -l (whole process)" \
            "$(median "${lw[@]}")" ratio "<= 0.5" "${ratios[@]}"
        add_row "  (cpu)" "$(median "${sc[@]}")" "" "$(median "${lc[@]}")" none ""
    fi
    if wanted "Empty-folder start"; then
        add_row "Empty-folder start (s)" "$(median "${ew[@]}")" "" "" value "<= 0.08"
    fi
fi
any_status=0

# --- Recursive read of a deep tree, one file per level, above the start on an empty folder ---
any_status=1
write_ini "chkSub=1" "optReplace=0" "txtFind=" "txtReplace=x"
empty_w=() empty_c=()
make_deep() {  # folder levels
    rm -rf "$1"
    local path=$1 level
    mkdir -p "$1$(printf '/d%.0s' $(seq "$2"))"
    for (( level = 1; level <= $2; ++level )); do
        path+="/d"
        : >"$path/f.txt"
    done
}
declare -A deep_above
for levels in 500 1000; do
    wanted "Deep tree" || break
    make_deep "$work/deep" "$levels"
    dw=() dc=() fw=() fc=() ew=() ec=()
    for (( i = 0; i < rounds; ++i )); do
        timed_quenza ew ec "$work/empty" modereplace
        timed_quenza dw dc "$work/deep" modereplace
        timed fw fc find "$work/deep"
    done
    start=$(median "${ew[@]}")
    deep=$(median "${dw[@]}")
    above=$(echo "$deep - $start" | bc -l)
    deep_above[$levels]=$above
    if [[ $levels -eq 1000 ]]; then
        add_row "Deep tree $levels levels, above start" "$above" "find (whole process)" \
            "$(median "${fw[@]}")" value "<= 0.05"
    else
        add_row "Deep tree $levels levels, above start" "$above" "find (whole process)" \
            "$(median "${fw[@]}")" none "linear"
    fi
    rows+=("$(printf '%-40s %9.3f' "  (empty-folder start)" "$start")")
    # Wall times this small move with the machine's load; the cpu time above the start
    # shows the growth better.
    rows+=("$(printf '%-40s %9.3f' "  (cpu above start)" \
        "$(echo "$(median "${dc[@]}") - $(median "${ec[@]}")" | bc -l)")")
done
if wanted "Deep tree"; then
    rows+=("$(printf '%-40s %9.2f  (2.00 when linear)' "  1000 / 500 levels" \
        "$(echo "${deep_above[1000]} / ${deep_above[500]}" | bc -l)")")
fi
rm -rf "$work/deep"

# --- One large .mp3 of 0xFF bytes: the Mp3 tab and file-type detection ---
# 1 GiB at 30,000 files; a smaller count (a quick check) takes a proportionally smaller file.
big_mib=$(( count >= 30000 ? 1024 : (count * 1024 / 30000 > 0 ? count * 1024 / 30000 : 1) ))
big_label="$big_mib MiB"
(( big_mib == 1024 )) && big_label="1 GiB"
mkdir -p "$work/big"
if wanted "0xFF .mp3"; then
    head -c $((big_mib << 20)) /dev/zero | tr '\0' '\377' >"$work/big/all-ff.mp3"
fi
big_rounds=$(( rounds < 3 ? rounds : 3 ))
big_row() {  # name mode baseline-name baseline-command goal-above-start -- ini...
    local name=$1 mode=$2 base_name=$3 base_cmd=$4 goal=$5
    shift 6
    wanted "$name" || return 0
    write_ini "$@"
    local qw=() qc=() bw=() bc=() ew=() ec=() i
    for (( i = 0; i < big_rounds; ++i )); do
        timed_quenza ew ec "$work/empty" "$mode"
        timed_quenza qw qc "$work/big" "$mode"
        timed bw bc bash -c "$base_cmd '$work/big/all-ff.mp3'"
    done
    [[ -f "$work/big/all-ff.mp3" ]] || { echo "$name: the file was renamed" >&2; exit 1; }
    local ours above
    ours=$(median "${qw[@]}")
    above=$(echo "$ours - $(median "${ew[@]}")" | bc -l)
    add_row "$name" "$ours" "$base_name" "$(median "${bw[@]}")" none "" \
        "$(echo "$ours / $(median "${bw[@]}")" | bc -l)"
    add_row "  (above empty-folder start)" "$above" "" "" value "$goal"
}
if have mutagen-inspect; then
    big_row "$big_label 0xFF .mp3, Mp3 tab" modemp3 "mutagen-inspect" "mutagen-inspect" "<= 0.1" -- \
        "txtMp3Format=<ARTIST> - <TITLE>" "chkMp3AddExtension=1" "chkMp3OnlyFilledTags=1" \
        "chkMp3OnlyMp3Files=1" "chkMp3UseID3v2=1"
else
    skipped+=("Mp3 tab: mutagen-inspect is missing (python3-mutagen)")
fi
if have file; then
    big_row "$big_label 0xFF .mp3, detection" modefiletype "file" "file" "<= 0.5" -- \
        "chkFormatTab=1" "chkFileDetect_TryMp3=1" "chkFileDetect_TryText=0" \
        "chkFileDetect_KeepExt=0"
else
    skipped+=("detection: file is missing")
fi
rm -rf "$work/big"

# --- The Format preview after a key, and the tag reading against TagLib: programs of their own ---
if wanted "Preview after a key"; then
    if [[ -x "$build_dir/bench/bench_format" ]]; then
        # Its rows: pattern (one word here: no blanks in either), rows, key, view, preview (ms).
        "${quenza_env[@]}" "$build_dir/bench/bench_format" "$count" "$rounds" >"$work/format.txt"
        while read -r pattern changed key view whole; do
            [[ $pattern == "<"* ]] || continue
            tokens="name, size tokens"
            [[ $pattern == *WIDTH* ]] && tokens="picture tokens"
            add_row "Preview: key wait ($tokens)" "$(echo "$key / 1000" | bc -l)" "" "" \
                value "<= 0.2"
            add_row "  (key to rows in view shown)" "$(echo "$view / 1000" | bc -l)" "" "" none ""
            add_row "  (key to whole pass and count)" "$(echo "$whole / 1000" | bc -l)" "" "" none ""
        done <"$work/format.txt"
    else
        skipped+=("preview after a key: $build_dir/bench/bench_format is not built")
    fi
fi
if wanted "Tag reading"; then
    if [[ -x "$build_dir/bench/bench_tags" ]]; then
        tag_files=$(( count < 10000 ? count : 10000 ))
        "${quenza_env[@]}" "$build_dir/bench/bench_tags" "$tag_files" "$rounds" >"$work/tags.txt"
        orvane_ms=$(awk '$1 == "OrvaneMP3" { print $2 }' "$work/tags.txt")
        taglib_ms=$(awk '$1 == "TagLib" { print $2 }' "$work/tags.txt")
        add_row "Tag reading, $tag_files files" "$(echo "$orvane_ms / 1000" | bc -l)" \
            "TagLib (same process)" "$(echo "$taglib_ms / 1000" | bc -l)" ratio "<= 0.2"
        grep -h "mismatches" "$work/tags.txt" >&2 || true
    else
        skipped+=("tag reading: bench_tags is not built (needs libtag1-dev and pkg-config)")
    fi
fi

echo
printf 'files: %d, rounds: %d, load average before: %s, after: %s, cores: %s\n' \
    "$count" "$rounds" "$load_start" "$(cut -d' ' -f1-3 /proc/loadavg)" "$(nproc)"
printf '%-40s %9s  %-26s %8s  %6s  %6s  %-22s %s\n' "measure (seconds, medians)" "now" \
    "baseline" "" "ratio" "worst" "goal" "met?"
printf '%s\n' "${rows[@]}"
for note in "${skipped[@]}"; do
    echo "skipped: $note"
done
echo "goals met: $goals_met, not met: $goals_missed"
