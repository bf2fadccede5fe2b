# Unity build by folder: the sources of one folder are compiled together as one unit (or in
# batches, for a folder larger than TOVARAL_UNITY_LOTE), which pays the precompiled header and
# the template instantiations once per folder instead of once per file. On two cores a whole
# folder per unit compiled the library in about a quarter less time than batches of eight.
# Batches never cross folders, so a file added to one folder can only regroup its own
# neighbours; names in anonymous namespaces must be unique per folder. For a quick
# edit-and-compile loop, -DTOVARAL_UNITY=OFF compiles one file per unit again.

option(TOVARAL_UNITY "Compile the sources of a folder together" ON)
set(TOVARAL_UNITY_LOTE 64 CACHE STRING "Sources per unit at most")

# GCC takes a type in an anonymous namespace of a source included by the unit's file for one in a
# header shared between units, and warns of it; here each such type still lives in one unit.
function(tovaral_unidad_sin_aviso_de_enlace destino)
    target_compile_options(${destino} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

function(tovaral_unidades_por_carpeta destino raiz)
    if(NOT TOVARAL_UNITY)
        return()
    endif()
    get_target_property(fuentes ${destino} SOURCES)
    set(por_carpeta "")
    foreach(f IN LISTS fuentes)
        if(NOT f MATCHES "\\.cpp$")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH f BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE abs)
        cmake_path(RELATIVE_PATH abs BASE_DIRECTORY ${raiz} OUTPUT_VARIABLE rel)
        cmake_path(GET rel PARENT_PATH carpeta)
        string(MAKE_C_IDENTIFIER "u_${carpeta}" clave)
        list(APPEND ${clave} ${f})
        list(APPEND por_carpeta ${clave})
    endforeach()
    list(REMOVE_DUPLICATES por_carpeta)
    foreach(clave IN LISTS por_carpeta)
        list(SORT ${clave})
        set(i 0)
        foreach(f IN LISTS ${clave})
            math(EXPR lote "${i} / ${TOVARAL_UNITY_LOTE}")
            set_source_files_properties(${f} TARGET_DIRECTORY ${destino}
                PROPERTIES UNITY_GROUP "${clave}_${lote}")
            math(EXPR i "${i} + 1")
        endforeach()
    endforeach()
    set_target_properties(${destino} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    tovaral_unidad_sin_aviso_de_enlace(${destino})
endfunction()
