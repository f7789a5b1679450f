#!/usr/bin/env bash
# Installs the system packages that building and testing selfdoc needs, when any is missing.
# Debian and Ubuntu only (apt-get); elsewhere it names what to install and stops.
set -euo pipefail

packages=(
  g++ clang clang-format cmake ninja-build pkg-config make
  libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libinih-dev
  libcups2-dev cups cups-client tmux help2man file dpkg-dev python3 cups-filters less
  libvterm-dev libicu-dev libcmark-dev libutf8proc-dev libssl-dev nlohmann-json3-dev
  musl-tools g++-aarch64-linux-gnu qemu-user-static dosbox
)

missing=()
if command -v dpkg-query >/dev/null 2>&1; then
  for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
  done
else
  echo "selfdoc: this system has no dpkg; install these (or their equivalents) yourself:" >&2
  echo "  ${packages[*]}" >&2
  exit 1
fi
[[ ${#missing[@]} -eq 0 ]] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "selfdoc: missing packages and no apt-get to install them: ${missing[*]}" >&2
  exit 1
fi
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    echo "selfdoc: not root and no sudo; as root run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
echo "selfdoc: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
