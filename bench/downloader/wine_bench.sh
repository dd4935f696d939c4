#!/usr/bin/env bash
# The Windows build under Wine, warm: one whole scenario by the test client
# (create by ProgID, eight puts, Run, the query, a passive 1 MiB FTP get, and
# the component unloaded once its workers are done), timed from the client's
# start to its end, after one warm-up run on a fresh prefix.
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
