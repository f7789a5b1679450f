#!/usr/bin/env bash
# Installs the system packages that building and testing selfdoc needs, when any is missing.
# Debian and Ubuntu only (apt-get); elsewhere it names what to install and stops.
set -euo pipefail

packages=(
  g++ clang clang-format cmake ninja-build pkg-config make
  libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libinih-dev
  cups cups-client tmux file dpkg-dev python3 cups-filters less
  libvterm-dev libicu-dev libcmark-gfm-dev libcmark-gfm-extensions-dev libre2-dev libutf8proc-dev
  libssl-dev nlohmann-json3-dev
  g++-aarch64-linux-gnu qemu-user-static dosbox valgrind ncurses-bin
  # The output race test: a throw-away second user (useradd) and its loop (setpriv).
  passwd util-linux
  # The Windows stub is built with mingw-w64 and its tests run under Wine.
  g++-mingw-w64-x86-64-win32 wine64
  # The web stub (wasm-ld, wasm-opt) and its tests in a real browser, with a fixed font.
  lld binaryen chromium fonts-dejavu-core
  # The texts scripts/real-texts.sh builds: their manual pages, documentation and licences.
  man-db groff-base base-files coreutils tar grep sed findutils bash less openssh-client dpkg gzip
)
# The packages whose manual pages and /usr/share/doc files scripts/real-texts.sh reads.
text_packages=(coreutils tar grep sed findutils bash make man-db less openssh-client dpkg tmux
  groff-base base-files gzip)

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

# A trimmed image's dpkg may leave out manual pages and documentation (path-exclude in
# /etc/dpkg/dpkg.cfg.d/); the real-texts check needs them, so they are taken back in for the
# packages it reads and those packages are reinstalled.
texts_excluded() {
  grep -hsE '^[[:space:]]*path-exclude[[:space:]=]+/usr/share/(man|doc|groff|common-licenses)' \
    /etc/dpkg/dpkg.cfg.d/* >/dev/null 2>&1 || return 1
  [[ -e /usr/share/man/man1/ls.1.gz && -e /usr/share/doc/coreutils/NEWS.gz &&
    -d /usr/share/groff ]] && return 1
  return 0
}
reinstall_texts=0
texts_excluded && reinstall_texts=1

[[ ${#missing[@]} -eq 0 && $reinstall_texts -eq 0 ]] && exit 0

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
export DEBIAN_FRONTEND=noninteractive
# A fresh machine often runs its own upgrades at boot and holds dpkg's lock meanwhile: apt waits
# for it (up to SELFDOC_APT_LOCK_WAIT seconds, 10 minutes by default) instead of giving up. The
# package lists have a lock of their own that apt-get update does not wait for: it is tried
# again while that lock is what stops it.
lock_wait=${SELFDOC_APT_LOCK_WAIT:-600}
apt=(apt-get -o "DPkg::Lock::Timeout=$lock_wait")
deadline=$((SECONDS + lock_wait))
until update_err=$("${sudo[@]}" "${apt[@]}" update -qq 2>&1 >/dev/null); do
  if ! grep -qi 'lock' <<<"$update_err" || ((SECONDS >= deadline)); then
    printf '%s\n' "$update_err" >&2
    exit 1
  fi
  echo "selfdoc: another program holds apt's lock (a boot-time upgrade?); waiting" >&2
  sleep 5
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "selfdoc: installing ${missing[*]}"
  "${sudo[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
if [[ $reinstall_texts -eq 1 ]] || texts_excluded; then
  echo "selfdoc: dpkg here leaves out manual pages and documentation; taking them back in" \
    "(/etc/dpkg/dpkg.cfg.d/zz-selfdoc-texts) and reinstalling ${text_packages[*]}"
  printf '%s\n' '# Written by selfdoc scripts/install-deps.sh: the real-texts check reads these.' \
    'path-include=/usr/share/man/man1/*' 'path-include=/usr/share/man/man8/*' \
    'path-include=/usr/share/doc/*' 'path-include=/usr/share/groff/*' \
    'path-include=/usr/share/common-licenses/*' |
    "${sudo[@]}" tee /etc/dpkg/dpkg.cfg.d/zz-selfdoc-texts >/dev/null
  "${sudo[@]}" "${apt[@]}" install -y -qq --no-install-recommends --reinstall \
    "${text_packages[@]}"
fi
