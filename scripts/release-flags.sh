# Sourced: exports the compiler and linker flags of the package's Release build (Debian's
# hardening flags and its -O2), so the test command builds exactly what scripts/package.sh builds.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS CFLAGS LDFLAGS
# CMake's Release flags would add -O3 after Debian's -O2: keep only NDEBUG from them.
# shellcheck disable=SC2034 # used by the scripts that source this file
release_configuration=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG)
