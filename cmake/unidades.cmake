# Unity build: the sources of a folder are compiled together as one unit (or in batches, for a
# folder larger than TOVARAL_UNITY_LOTE), which pays the precompiled header and the template
# instantiations once per unit instead of once per file; names in anonymous namespaces must be
# unique per folder. For a quick edit-and-compile loop, -DTOVARAL_UNITY=OFF compiles one file per
# unit again.

option(TOVARAL_UNITY "Compile the sources of a folder together" ON)
set(TOVARAL_UNITY_LOTE 64 CACHE STRING "Sources per unit at most")
# The app's sources and the tests are lotted by area (the first folder below the root) into one
# unit per core instead: most of a unit's time is the code its sources share, so the fewer units
# the less work in all, and one per core keeps the build's cores busy. Names in anonymous
# namespaces must then be unique per area.
cmake_host_system_information(RESULT TOVARAL_NUCLEOS QUERY NUMBER_OF_LOGICAL_CORES)
set(TOVARAL_UNIDADES_POR_AREA ${TOVARAL_NUCLEOS} CACHE STRING
    "Units the app's sources and the tests of one area are split into")

# GCC takes a type in an anonymous namespace of a source included by the unit's file for one in a
# header shared between units, and warns of it; here each such type still lives in one unit.
function(tovaral_unidad_sin_aviso_de_enlace destino)
    target_compile_options(${destino} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# Splits `fuentes` (the arguments after `tamano`) by folder below `raiz` into lots of at most
# `tamano` files, in name order. Sets in the caller `<prefijo>` to the lot names
# ("<folder>_<n>", n from 1; "raiz" for files directly under `raiz`) and `<prefijo>_<lot>` to
# each lot's files, as given. With POR_AREA the folder is only the first one below `raiz`: its
# subfolders' files share its lots, in path order. With PARTES n a folder is split into at most n
# lots of near equal size instead, none smaller than `tamano` files (unless the folder is).
function(tovaral_lotes_por_carpeta prefijo raiz tamano)
    cmake_parse_arguments(PARSE_ARGV 3 ARG "POR_AREA" "PARTES" "")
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
        list(LENGTH archivos_${clave} total)
        if(ARG_PARTES)
            math(EXPR partes "${total} / ${tamano}")
            if(partes GREATER ARG_PARTES)
                set(partes ${ARG_PARTES})
            elseif(partes LESS 1)
                set(partes 1)
            endif()
        endif()
        set(i 0)
        foreach(f IN LISTS archivos_${clave})
            if(ARG_PARTES)
                math(EXPR n "${i} * ${partes} / ${total} + 1")
            else()
                math(EXPR n "${i} / ${tamano} + 1")
            endif()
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

# With POR_AREA the units are lotted by area, TOVARAL_UNIDADES_POR_AREA to an area.
function(tovaral_unidades_por_carpeta destino raiz)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "POR_AREA" "" "")
    if(NOT TOVARAL_UNITY)
        return()
    endif()
    get_target_property(fuentes ${destino} SOURCES)
    list(FILTER fuentes INCLUDE REGEX "\\.cpp$")
    if(ARG_POR_AREA)
        tovaral_lotes_por_carpeta(unidad ${raiz} 8 POR_AREA PARTES ${TOVARAL_UNIDADES_POR_AREA}
                                  ${fuentes})
    else()
        tovaral_lotes_por_carpeta(unidad ${raiz} ${TOVARAL_UNITY_LOTE} ${fuentes})
    endif()
    foreach(lote IN LISTS unidad)
        set_source_files_properties(${unidad_${lote}} TARGET_DIRECTORY ${destino}
            PROPERTIES UNITY_GROUP ${lote})
    endforeach()
    set_target_properties(${destino} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    tovaral_unidad_sin_aviso_de_enlace(${destino})
endfunction()
