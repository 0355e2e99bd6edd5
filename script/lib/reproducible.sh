# shellcheck shell=bash
# Sourced by the scripts that make a release artifact (script/package, script/windows, script/web):
#   set_source_date_epoch     exports SOURCE_DATE_EPOCH, the time every tool writes into what it makes: the
#                             caller's, else the last commit's (saying so when the tree has changes the commit
#                             does not hold, whose build then does not match the commit's)
#   write_checksums DIR FILE...
#                             writes DIR/SHA256SUMS for the FILEs (paths relative to DIR), as sha256sum -c reads it
#   write_build_record FILE ARTIFACT PACKAGE... [-- LINE...]
#                             writes what built ARTIFACT: the commit, SOURCE_DATE_EPOCH, the Debian release and
#                             the installed version of each Debian PACKAGE (the toolchain and the libraries), and
#                             any extra LINEs ("Field: value"); nothing of the machine, the folder or the hour, so
#                             that two builds of one commit write the same record. A package whose installed version
#                             no Debian archive serves (one from another vendor's archive, or a local .deb) is
#                             named as such, with the archive's Origin when apt knows it.
#   package_origin PACKAGE VERSION
#                             nothing when a Debian archive apt knows serves that version; else where it came
#                             from: another Origin's archive, or none apt knows (a local .deb, a vendor's archive
#                             since removed, or a Debian version the archive no longer has)
#   file_package FILE         the Debian package that installed FILE (after symlinks), as "PACKAGE (= VERSION)",
#                             or "not from a Debian package" (a tool built by hand, in /usr/local or a home)

set_source_date_epoch() {
  if [[ -n "${SOURCE_DATE_EPOCH:-}" ]]; then
    [[ "$SOURCE_DATE_EPOCH" =~ ^[0-9]+$ ]] || { echo "SOURCE_DATE_EPOCH is not a number: '$SOURCE_DATE_EPOCH'" >&2; exit 2; }
  else
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
      { echo "Not a git clone: set SOURCE_DATE_EPOCH (seconds since 1970) to the source's time" >&2; exit 2; }
    if [[ -n "$(git status --porcelain --untracked-files=no)" ]]; then
      echo "note: the tree has uncommitted changes; times are the last commit's, but the bytes are not that commit's"
    fi
  fi
  export SOURCE_DATE_EPOCH
}

write_checksums() {
  local dir=$1
  shift
  # LC_ALL=C: the same order of names in every locale.
  (cd "$dir" && printf '%s\n' "$@" | LC_ALL=C sort | while IFS= read -r file; do sha256sum -- "$file"; done) \
    >"$dir/SHA256SUMS.new"
  mv "$dir/SHA256SUMS.new" "$dir/SHA256SUMS"
}

# The archives apt reads, each as apt-cache policy names it ("URL SUITE/COMPONENT ARCH Packages"), and the
# Origin of its Release file (o=): read once, under C.UTF-8 (apt's output is translated).
declare -A archive_origins=()
read_archive_origins() {
  local line archive=""
  ((${#archive_origins[@]})) && return 0
  archive_origins[none]=""
  while IFS= read -r line; do
    if [[ "$line" =~ ^\ *-?[0-9]+\ (.*)$ ]]; then
      archive=${BASH_REMATCH[1]}
    elif [[ -n "$archive" && "$line" =~ ^\ +release\ .*(^|,| )o=([^,]*) ]]; then
      archive_origins[$archive]=${BASH_REMATCH[2]}
    fi
  done < <(LC_ALL=C.UTF-8 apt-cache policy 2>/dev/null)
}

package_origin() {
  local package=$1 version=$2 line in_version=0 archive origins=()
  read_archive_origins
  while IFS= read -r line; do
    # The version table: "     VERSION PRIORITY" (*** when installed), then one line per archive serving it.
    if [[ "$line" =~ ^\ (\*\*\*|\ \ \ )\ ([^ ]+)\ -?[0-9]+$ ]]; then
      [[ "${BASH_REMATCH[2]}" == "$version" ]] && in_version=1 || in_version=0
    elif ((in_version)) && [[ "$line" =~ ^\ {8}-?[0-9]+\ (.*)$ ]]; then
      archive=${BASH_REMATCH[1]}
      [[ "$archive" == /var/lib/dpkg/status ]] && continue
      [[ "${archive_origins[$archive]:-}" == Debian ]] && return 0
      origins+=("${archive_origins[$archive]:-an archive with no Origin}")
    fi
  done < <(LC_ALL=C.UTF-8 apt-cache policy "$package" 2>/dev/null)
  if ((${#origins[@]})); then
    echo "not from Debian: from ${origins[0]}"
  else
    echo "no Debian archive apt knows serves this version"
  fi
}

file_package() {
  local file package version
  file=$(readlink -f -- "$1")
  # dpkg -S names the package (architecture-qualified for a Multi-Arch: same one) that owns the path.
  package=$(LC_ALL=C.UTF-8 dpkg-query -S "$file" 2>/dev/null | sed -n '1s/: .*//p') || true
  if [[ -z "$package" ]]; then
    echo "not from a Debian package"
    return 0
  fi
  version=$(dpkg-query -W -f='${Version}' "$package")
  echo "${package%%:*} (= $version)"
}

write_build_record() {
  local file=$1 artifact=$2 version origin state commit versions=()
  shift 2
  while (($#)) && [[ "$1" != -- ]]; do
    # The exact version installed; a package not installed fails the build rather than go unrecorded.
    version=$(dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true)
    [[ -n "$version" ]] || { echo "write_build_record: $1 is not installed" >&2; return 1; }
    origin=$(package_origin "$1" "$version")
    versions+=(" $1 (= $version${origin:+; $origin})")
    shift
  done
  commit=$(git rev-parse HEAD 2>/dev/null || echo unknown)
  state=clean
  [[ -z "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]] || state="with uncommitted changes"
  {
    echo "Artifact: $artifact"
    echo "Source: mazewalk $(sed -n 's/^project(mazewalk VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
    echo "Commit: $commit ($state)"
    echo "Source-Date-Epoch: $SOURCE_DATE_EPOCH"
    echo "Build-Origin: $(. /etc/os-release && echo "$PRETTY_NAME")"
    echo "Build-Architecture: $(dpkg --print-architecture)"
    echo "Installed-Build-Depends:"
    printf '%s\n' "${versions[@]}" | LC_ALL=C sort
    [[ "${1:-}" != -- ]] || { shift; printf '%s\n' "$@"; }
  } >"$file.new"
  mv "$file.new" "$file"
}
