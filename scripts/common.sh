# Sourced by scripts/run and scripts/test: both build the one Release tree in build/.

# ccache reuses objects made with the precompiled header, and across clones of the repository.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"

configure_build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
}
