#!/usr/bin/env bash
# The Windows build under Wine, warm: one whole scenario by the test client
# (create by ProgID, eight puts, Run, the query, a passive 1 MiB FTP get, and
# the component unloaded once its workers are done), timed from the client's
# start to its end, after one warm-up run on a fresh prefix. Then each hostile
# peer once (HOSTILE=0 leaves them out): how long the component's worker
# lives, the client process's peak memory, whether the earlier banner stayed,
# and what was left beside it or in the internet cache.
# Usage: bench/downloader/wine_bench.sh BUILD_DIR [ROUNDS]
# BUILD_DIR is the Linux build whose tests cross-built BUILD_DIR/win.
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
win=$build/win/bin
[ -f "$win/Brelix.dll" ] && [ -f "$win/kwclient.exe" ] || {
    echo "build the Wine test first: cmake --build $1 --target downloader_wine_test" >&2
    exit 1
}
work=$(mktemp -d)
prefix=$work/prefix
servers=()
cleanup() {
    for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
    WINEPREFIX=$prefix timeout 60 wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY
export no_proxy=127.0.0.1,localhost WINEDEBUG=-all

mkdir -p "$work/served"
head -c $((1 << 20)) /dev/urandom >"$work/served/banner.swf"
free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
ftp_port=$(free_port)
http_port=$(free_port)
/usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$ftp_port" -d "$work/served" -u ads -P ftp-pw \
    >/dev/null 2>&1 &
servers+=($!)
# The tests' FTP server: sizes announced, "half" files that end early.
head -c 4096 /dev/urandom >"$work/served/half.swf"
echo ftp-pw | /usr/bin/python3 "$here/../../tests/platform/net/ftp_server.py" "$work/served" ads \
    "$work/commands" >"$work/hostile_ftp_port" 2>/dev/null &
servers+=($!)
greeting_port=$(free_port)
/usr/bin/python3 "$here/wine_bench_greeting.py" "$greeting_port" >/dev/null 2>&1 &
servers+=($!)
printf '<ResponseFromService><FeedbackMsg>Server:127.0.0.1:%s FILE=banner.swf USER=ads PWD=ftp-pw</FeedbackMsg></ResponseFromService>' \
    "$ftp_port" >"$work/answer.xml"
/usr/bin/python3 "$here/wine_bench_service.py" "$http_port" "$work/answer.xml" >/dev/null 2>&1 &
servers+=($!)

start=$(date +%s%N)
"$here/../../tests/downloader/wine/wine_prefix.sh" setup "$prefix"
export WINEPREFIX=$prefix
timeout 60 wine regsvr32 /s "$win/Brelix.dll" </dev/null >/dev/null 2>&1
echo "fresh prefix and registration: $((($(date +%s%N) - start) / 1000000)) ms"

local_file="Z:$(echo "$work/advflash.swf" | tr / '\\')"
times=()
for round in $(seq 0 "$rounds"); do
    rm -f "$work/advflash.swf"
    t0=$(date +%s%N)
    timeout 60 wine "$win/kwclient.exe" "http://127.0.0.1:$http_port/ads" "$local_file" \
        </dev/null >"$work/out" 2>/dev/null
    t1=$(date +%s%N)
    cmp -s "$work/advflash.swf" "$work/served/banner.swf" || {
        echo "round $round: the banner did not arrive" >&2
        cat "$work/out" >&2
        exit 1
    }
    [ "$round" -eq 0 ] || times+=($(((t1 - t0) / 1000000)))
done
printf '%s\n' "${times[@]}" | sort -n | awk -v n="${#times[@]}" '
    { t[NR] = $1 }
    END { printf "warm scenario (client start to end, 1 MiB banner), %d rounds: min %d ms, median %d ms, max %d ms\n",
          n, t[1], t[int((n + 1) / 2)], t[n] }'

[ "${HOSTILE:-1}" = 1 ] || exit 0
hostile_ftp=127.0.0.1:$(cat "$work/hostile_ftp_port")
head -c $((200 << 20)) /dev/zero >"$work/served/huge.swf"
answer() { # FTP host, remote file, user
    printf '<ResponseFromService><FeedbackMsg>Server:%s FILE=%s USER=%s PWD=ftp-pw</FeedbackMsg></ResponseFromService>' "$@"
}
service_pid=
hostile() { # name, way, answer text
    [ -z "$service_pid" ] || kill "$service_pid" 2>/dev/null || true
    printf '%s' "$3" >"$work/hostile.xml"
    port=$(free_port)
    /usr/bin/python3 "$here/wine_bench_service.py" "$port" "$work/hostile.xml" "$2" >/dev/null 2>&1 &
    service_pid=$!
    servers+=($!)
    sleep 0.5
    printf 'the banner of an earlier start' >"$work/advflash.swf"
    # The client waits up to 100 s for the component to go, which it does
    # once its workers have ended.
    /usr/bin/time -f %M -o "$work/peak" timeout 150 wine "$win/kwclient.exe" \
        "http://127.0.0.1:$port/ads" "$local_file" 100000 </dev/null >"$work/out" 2>/dev/null || true
    ended=$(tr -d '\r' <"$work/out" | sed -n 's/^unloaded after \([0-9]*\) ms$/\1 ms/p')
    kept=$([ "$(cat "$work/advflash.swf")" = 'the banner of an earlier start' ] && echo kept || echo REPLACED)
    left=$(find "$work" -maxdepth 1 -name '.advflash*' | wc -l)
    cached=$(find "$prefix/drive_c/users" -path '*INetCache*' -type f ! -name index.dat 2>/dev/null | wc -l)
    printf '%-34s worker ended after %-10s peak %6d KB, earlier banner %s, %d left beside it, %d in the cache\n' \
        "$1" "${ended:-NEVER}" "$(tail -1 "$work/peak")" "$kept" "$left" "$cached"
}
hostile "half the file, then 226" answer "$(answer "$hostile_ftp" half.swf ads)"
hostile "200 MiB banner" answer "$(answer "$hostile_ftp" huge.swf ads)"
hostile "CR LF in the file name" answer "$(answer "$hostile_ftp" 'half.swf&#13;&#10;DELE half.swf' ads)"
hostile "CR LF in the user name" answer "$(answer "$hostile_ftp" half.swf 'ads&#13;&#10;DELE half.swf')"
hostile "endless FTP greeting" answer "$(answer "127.0.0.1:$greeting_port" half.swf ads)"
hostile "302 to itself" redirect ""
hostile "endless chunked body" chunks ""
hostile "silent ad service" silent ""
hostile "1 byte a second" slow ""
hostile "endless header lines" headers ""
