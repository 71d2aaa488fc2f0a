#!/bin/sh
# The packages of a release (make dist) as a player gets them: each one
# named with the version, carrying it inside (the Debian package's field,
# metadata, changelog and manual page; the programs' About caption; the
# Windows program's version resource and manifest; the installer's
# version resource), and each matching SHA256SUMS; and lintian finding
# nothing to say of the Debian package.
# Usage: check_packages.sh <dist dir> <version>
# Without the Debian package and the installer in <dist dir> (make dist's
# light form), the two zips alone are checked.
set -eu
dist=$(cd "$1" && pwd)
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_packages: FAIL: $*" >&2; exit 1; }
# Windows' four numbers: the parts not given are 0.
quad=$(echo "$version.0.0.0" | cut -d. -f1-4)
about="(Ver $version)"

(cd "$dist" && sha256sum --quiet --strict -c SHA256SUMS) || fail "SHA256SUMS"
listed=$(cut -d' ' -f3 "$dist/SHA256SUMS" | sort | tr '\n' ' ')
present=$(cd "$dist" && ls | grep -vx SHA256SUMS | sort | tr '\n' ' ')
[ "$listed" = "$present" ] || fail "SHA256SUMS lists $listed, the folder holds $present"

# A Windows program's string of a version resource (UTF-16).
resource() { strings -el -n 1 "$1" | grep -A1 -x "$2" | sed -n 2p; }

zip=$dist/Zelvora-$version-win64.zip
[ -f "$zip" ] || fail "no Zelvora-$version-win64.zip"
unzip -q "$zip" -d "$work/win" || fail "unzip $zip"
exe=$work/win/Zelvora-$version/zelvora.exe
[ -f "$exe" ] || fail "the zip has no Zelvora-$version/zelvora.exe"
[ "$(resource "$exe" ProductVersion)" = "$version" ] || fail "zelvora.exe: ProductVersion $(resource "$exe" ProductVersion)"
[ "$(resource "$exe" FileVersion)" = "$version" ] || fail "zelvora.exe: FileVersion $(resource "$exe" FileVersion)"
grep -qaF "name=\"Zelvora\" version=\"$quad\"" "$exe" || fail "zelvora.exe: manifest lacks $quad"
grep -qaF "$about" "$exe" || fail "zelvora.exe lacks $about"

web=$dist/Zelvora-$version-web.zip
[ -f "$web" ] || fail "no Zelvora-$version-web.zip"
unzip -q "$web" -d "$work/web" || fail "unzip $web"
grep -qaF "$about" "$work/web/zelvora/zelvora.wasm" || fail "zelvora.wasm lacks $about"
checked="Zelvora-$version-win64.zip Zelvora-$version-web.zip"

setup=$dist/Zelvora-$version-setup.exe
if [ -f "$setup" ]; then
  [ "$(resource "$setup" ProductVersion)" = "$version" ] || fail "setup: ProductVersion $(resource "$setup" ProductVersion)"
  checked="$checked $(basename "$setup")"
fi

for deb in "$dist"/zelvora_*.deb; do
  [ -f "$deb" ] || continue
  case $(basename "$deb") in zelvora_"$version"_*.deb) ;; *) fail "$deb: not version $version" ;; esac
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb: Version $(dpkg-deb -f "$deb" Version)"
  dpkg-deb -x "$deb" "$work/deb"
  grep -qaF "$about" "$work/deb/usr/games/zelvora" || fail "the .deb's zelvora lacks $about"
  gzip -dc "$work/deb/usr/share/doc/zelvora/changelog.gz" | head -n 1 |
    grep -qF "zelvora ($version) " || fail "the .deb's changelog is not of $version"
  gzip -dc "$work/deb/usr/share/man/man6/zelvora.6.gz" |
    grep -qF "\"Zelvora $version\"" || fail "the .deb's manual page is not of $version"
  # Debian's checker: the release's package is optimised, so no tag at all.
  sh "$(dirname "$0")/../install/lintian.sh" "$deb" || fail "lintian on $deb"
  grep -qF "<release version=\"$version\"" "$work/deb/usr/share/metainfo/com.example.Zelvora.metainfo.xml" ||
    fail "the .deb's metadata lacks release $version"
  checked="$checked $(basename "$deb")"
done
[ -f "$setup" ] || [ -n "$(ls "$dist"/*.deb 2>/dev/null)" ] || echo "check_packages: the light form: the two zips alone"
echo "check_packages: $checked carry $version and match SHA256SUMS"
