#!/usr/bin/env bash
# Checks a build as users get it: installs it into a scratch DESTDIR, checks
# the files and runs the desktop validators, starts the installed player
# offscreen twice as a user who may not write into its program folder (with
# the demo ad service answering the shipped flashcfg.ini), and then makes the
# Debian package and lists it.
#   scripts/check-install.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${TUNAVO_BUILD_DIR:-$root/build}}
work=$(mktemp -d "${TMPDIR:-/tmp}/tunavo-install-XXXXXX")
service=""
cleanup() {
  [ -z "$service" ] || kill "$service" 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check-install: $*" >&2; exit 1; }
chmod 755 "$work"

dest=$work/root
DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
prog=$dest/usr/lib/tunavo
echo "== installed files"
(cd "$dest" && find . \( -type f -o -type l \) -printf '%M %10s %P\n' | sort -k3)

desktop=$(ls "$dest"/usr/share/applications/*.desktop)
id=$(basename "$desktop" .desktop)
for f in usr/bin/tunavo usr/lib/tunavo/tunavo usr/lib/tunavo/libbrelix.so usr/lib/tunavo/libtunavo_gst.so usr/lib/tunavo/regsvr \
  usr/lib/tunavo/locflash.swf usr/lib/tunavo/flashcfg.ini usr/share/metainfo/$id.metainfo.xml; do
  [ -e "$dest/$f" ] || fail "$f is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  png=$dest/usr/share/icons/hicolor/${size}x$size/apps/$id.png
  /usr/bin/python3 -c 'import struct, sys
d = open(sys.argv[1], "rb").read(24)
sys.exit(d[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", d[16:24]) != (int(sys.argv[2]),) * 2)' \
    "$png" "$size" || fail "no ${size}px icon"
done
[ "$(readlink "$dest/usr/bin/tunavo")" = ../lib/tunavo/tunavo ] || fail "bin/tunavo is not the link"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names another icon"

echo "== validators"
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$dest/usr/share/metainfo/$id.metainfo.xml"

echo "== the installed player"
# As installed for users: nobody may write into the program folder. Root may
# write anywhere, so under root the player runs as "nobody".
chmod -R a-w "$prog"
home=$work/home
mkdir -p "$home/run"
chmod 700 "$home/run"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
# player [NAME=VALUE...]: starts the installed player for at most a minute.
player() {
  timeout 60 env -u TUNAVO_REGISTRY HOME="$home" XDG_CACHE_HOME="$home/.cache" \
    XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen TUNAVO_AUDIO_SINK=silent TUNAVO_TRACE=1 \
    "$@" "${as_user[@]}" "$dest/usr/bin/tunavo"
}
# The shipped flashcfg.ini names the demo service on port 8080.
/usr/bin/python3 "$root/tools/adservice/adservice.py" "$root/assets" locflash.swf \
  --http-port 8080 >"$work/service.log" 2>&1 &
service=$!
for _ in $(seq 50); do grep -q "ad service:" "$work/service.log" && break; sleep 0.2; done
grep -q "ad service:" "$work/service.log" || { cat "$work/service.log"; fail "no ad service"; }

banner=$home/.cache/tunavo/advflash.swf
player >"$work/first.log" 2>&1 &
first=$!
for _ in $(seq 150); do [ -s "$banner" ] && break; sleep 0.2; done
kill "$first" 2>/dev/null || true
wait "$first" 2>/dev/null || true
cat "$work/service.log"
grep -q "query from program 'tunavo'" "$work/service.log" || fail "the settings did not reach the service"
grep -q "libbrelix.so" "$home/.local/share/tunavo/registry.reg" ||
  fail "the component was not registered at the first start"
grep -q "trace:banner:StartAdDownload: download: 0x00000000" "$work/first.log" ||
  { cat "$work/first.log"; fail "the component did not run"; }
cmp "$banner" "$root/assets/locflash.swf" || fail "no banner downloaded into the user's cache"
[ ! -e "$prog/advflash.swf" ] || fail "the banner went into the program folder"

# Other threads' lines may come between the two.
shown() { sed -n "\|trace:flash:.*loading $banner|,\$p" "$work/second.log" | grep -q "trace:flash:.*movie v"; }
player >"$work/second.log" 2>&1 &
second=$!
for _ in $(seq 150); do shown && break; kill -0 "$second" 2>/dev/null || break; sleep 0.2; done
kill "$second" 2>/dev/null || true
wait "$second" 2>/dev/null || true
shown || { cat "$work/second.log"; fail "the second start did not show the downloaded banner"; }
echo "installed player: component registered, settings read, banner downloaded and shown"

echo "== Debian package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/tunavo_*.deb | head -1)
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
dpkg-deb --contents "$deb"
