# A cross build (the Windows one) runs no program it builds: the generators of the assets,
# and the assets themselves, come from a native build tree of the same sources,
# ORVEX_NATIVE_BUILD_DIR (scripts/build-windows.sh builds that tree's generators first).
# ORVEX_ASSET_BUILD_DIR is the tree whose assets/ folder the build embeds.
if(CMAKE_CROSSCOMPILING)
    set(ORVEX_NATIVE_BUILD_DIR "" CACHE PATH "Native build tree that made the asset generators and the assets")
    if(NOT EXISTS "${ORVEX_NATIVE_BUILD_DIR}/CMakeCache.txt")
        message(FATAL_ERROR "A cross build needs -DORVEX_NATIVE_BUILD_DIR=<a native build tree>")
    endif()
    set(ORVEX_ASSET_BUILD_DIR "${ORVEX_NATIVE_BUILD_DIR}")
else()
    set(ORVEX_ASSET_BUILD_DIR "${CMAKE_BINARY_DIR}")
endif()

# A program of the native tree, under the name the native build gives it.
function(orvex_import_native_program name relative_path)
    add_executable(${name} IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${ORVEX_NATIVE_BUILD_DIR}/${relative_path}")
endfunction()

# Fails the configure when the native tree has not made these files yet.
function(orvex_require_native_assets)
    foreach(file IN LISTS ARGN)
        if(NOT EXISTS "${file}")
            message(FATAL_ERROR "${file} is missing: build the assets in ${ORVEX_NATIVE_BUILD_DIR} first")
        endif()
    endforeach()
endfunction()
