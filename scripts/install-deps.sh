#!/usr/bin/env bash
# Installs the system packages that building and testing selfdoc needs, when any is missing.
# Debian and Ubuntu only (apt-get); elsewhere it names what to install and stops.
set -euo pipefail

packages=(
  g++ clang clang-format cmake ninja-build pkg-config make
  libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libinih-dev
  cups cups-client tmux help2man file dpkg-dev python3 cups-filters less
  libvterm-dev libicu-dev libcmark-dev libre2-dev libutf8proc-dev libssl-dev nlohmann-json3-dev
  g++-aarch64-linux-gnu qemu-user-static dosbox valgrind
  # The output race test: a throw-away second user (useradd) and its loop (setpriv).
  passwd util-linux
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
"${sudo[@]}" apt-get update -qq
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "selfdoc: installing ${missing[*]}"
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [[ $reinstall_texts -eq 1 ]] || texts_excluded; then
  echo "selfdoc: dpkg here leaves out manual pages and documentation; taking them back in" \
    "(/etc/dpkg/dpkg.cfg.d/zz-selfdoc-texts) and reinstalling ${text_packages[*]}"
  printf '%s\n' '# Written by selfdoc scripts/install-deps.sh: the real-texts check reads these.' \
    'path-include=/usr/share/man/man1/*' 'path-include=/usr/share/man/man8/*' \
    'path-include=/usr/share/doc/*' 'path-include=/usr/share/groff/*' \
    'path-include=/usr/share/common-licenses/*' |
    "${sudo[@]}" tee /etc/dpkg/dpkg.cfg.d/zz-selfdoc-texts >/dev/null
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends --reinstall "${text_packages[@]}"
fi
