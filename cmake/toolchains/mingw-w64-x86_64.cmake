# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix-thread compilers,
# which std::thread and std::mutex need). The runtime libraries are linked statically, so
# the programs and the plug-in need only Windows' own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_ASM_COMPILER ${triple}-gcc-posix)
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# pkg-config reads only the cross-built libraries (CMAKE_PREFIX_PATH, given on the command
# line) and the toolchain's own, never the build machine's. CMake reads this file more than
# once, not always with the cache: the first reading that has the prefix sets the path.
if(CMAKE_PREFIX_PATH)
    set(orvex_pc_path "/usr/${triple}/lib/pkgconfig")
    foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
        string(PREPEND orvex_pc_path "${prefix}/lib/pkgconfig:")
    endforeach()
    set(ENV{PKG_CONFIG_LIBDIR} "${orvex_pc_path}")
    set(ENV{PKG_CONFIG_PATH} "")
endif()
set(PKG_CONFIG_USE_CMAKE_PREFIX_PATH OFF)
