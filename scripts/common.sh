# Shared by the scripts in this folder (sourced, not run).

QUORVEX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# True on Windows itself (Git Bash, MSYS2), where no Wine is needed.
on_windows() {
    case "$(uname -s)" in
    MINGW* | MSYS* | CYGWIN*) return 0 ;;
    *) return 1 ;;
    esac
}

# The Windows build compiles GoogleTest from the sources Debian ships; the
# windows preset reads their folder from this variable.
export_gtest_source() {
    if [ -z "${QUORVEX_GTEST_SOURCE-}" ] && ! on_windows; then
        QUORVEX_GTEST_SOURCE=$(dpkg -L googletest | grep -m1 '/src/googletest$' || true)
        if [ -z "$QUORVEX_GTEST_SOURCE" ]; then
            echo "googletest sources not found (is the Debian package googletest installed?)" >&2
            return 1
        fi
    fi
    export QUORVEX_GTEST_SOURCE
}
