# Sourced: exports the compiler and linker flags of the package's Release build (Debian's
# hardening flags), so the test command builds exactly what scripts/package.sh builds.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
