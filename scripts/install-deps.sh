#!/usr/bin/env bash
# Installs everything the build, the tests and the game need on Debian 12, and
# fetches Debian's luabind source (built against Lua 5.1 inside our own CMake build).
# Idempotent: packages already present are skipped, the source is fetched once.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config ccache dpkg-dev patch
  zlib1g-dev libminizip-dev libpng-dev libjpeg-dev libwebp-dev
  libogg-dev libvorbis-dev libtheora-dev libfreetype-dev
  liblua5.1-0-dev
  libboost1.74-dev libboost-thread1.74-dev libboost-system1.74-dev
  libboost-filesystem1.74-dev libboost-date-time1.74-dev
  picojson-dev librapidxml-dev libutfcpp-dev
  libopenal-dev libopenal1
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libx11-dev
  xvfb xauth x11-utils twm
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

src_list=/etc/apt/sources.list.d/debian-src.sources
need_src=0
[ -f "$here/third_party/luabind/src/scope.cpp" ] || need_src=1

if [ "${#missing[@]}" -gt 0 ] || { [ "$need_src" = 1 ] && [ ! -f "$src_list" ]; }; then
  if [ "$need_src" = 1 ] && [ ! -f "$src_list" ] && [ -f /etc/apt/sources.list.d/debian.sources ]; then
    # A deb-src entry derived from the machine's own sources, so no host name lives here.
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$src_list"
  fi
  apt-get update -qq
fi
if [ "${#missing[@]}" -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$need_src" = 1 ]; then
  tmp="$(mktemp -d)"
  (cd "$tmp" && apt-get source -qq luabind=0.9.1+git20150823+dfsg-3 >/dev/null 2>&1)
  dir="$(find "$tmp" -maxdepth 1 -type d -name 'luabind-*' | head -n 1)"
  [ -n "$dir" ] || { echo "luabind source could not be fetched" >&2; exit 1; }
  mkdir -p "$here/third_party"
  rm -rf "$here/third_party/luabind"
  mv "$dir" "$here/third_party/luabind"
  rm -rf "$tmp"
fi
