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

# Splits `fuentes` (the arguments after `tamano`) by folder below `raiz` into lots of at most
# `tamano` files, in name order. Sets in the caller `<prefijo>` to the lot names
# ("<folder>_<n>", n from 1; "raiz" for files directly under `raiz`) and `<prefijo>_<lot>` to
# each lot's files, as given. With POR_AREA the folder is only the first one below `raiz`: its
# subfolders' files share its lots, in path order.
function(tovaral_lotes_por_carpeta prefijo raiz tamano)
    cmake_parse_arguments(PARSE_ARGV 3 ARG "POR_AREA" "" "")
    set(claves "")
    foreach(f IN LISTS ARG_UNPARSED_ARGUMENTS)
        cmake_path(ABSOLUTE_PATH f BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE abs)
        cmake_path(RELATIVE_PATH abs BASE_DIRECTORY ${raiz} OUTPUT_VARIABLE rel)
        cmake_path(GET rel PARENT_PATH carpeta)
        if(ARG_POR_AREA)
            string(REGEX REPLACE "/.*" "" carpeta "${carpeta}")
        endif()
        if(carpeta STREQUAL "")
            set(carpeta raiz)
        endif()
        string(MAKE_C_IDENTIFIER "${carpeta}" clave)
        list(APPEND archivos_${clave} ${f})
        list(APPEND claves ${clave})
    endforeach()
    list(REMOVE_DUPLICATES claves)
    set(lotes "")
    foreach(clave IN LISTS claves)
        list(SORT archivos_${clave})
        set(i 0)
        foreach(f IN LISTS archivos_${clave})
            math(EXPR n "${i} / ${tamano} + 1")
            list(APPEND ${prefijo}_${clave}_${n} ${f})
            list(APPEND lotes ${clave}_${n})
            math(EXPR i "${i} + 1")
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES lotes)
    foreach(lote IN LISTS lotes)
        set(${prefijo}_${lote} ${${prefijo}_${lote}} PARENT_SCOPE)
    endforeach()
    set(${prefijo} ${lotes} PARENT_SCOPE)
endfunction()

function(tovaral_unidades_por_carpeta destino raiz)
    if(NOT TOVARAL_UNITY)
        return()
    endif()
    get_target_property(fuentes ${destino} SOURCES)
    list(FILTER fuentes INCLUDE REGEX "\\.cpp$")
    tovaral_lotes_por_carpeta(unidad ${raiz} ${TOVARAL_UNITY_LOTE} ${fuentes})
    foreach(lote IN LISTS unidad)
        set_source_files_properties(${unidad_${lote}} TARGET_DIRECTORY ${destino}
            PROPERTIES UNITY_GROUP ${lote})
    endforeach()
    set_target_properties(${destino} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    tovaral_unidad_sin_aviso_de_enlace(${destino})
endfunction()
