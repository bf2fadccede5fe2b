# Unity build. A developer's tree compiles each source alone (an edit costs about that file, and
# compile_commands.json lists every source as it is). The scripts' trees (scripts/probar.sh, which
# CI runs, scripts/ejecutar.sh and scripts/medir.sh) turn TOVARAL_UNITY on: the sources of an
# area (the first folder below the root: core, pages, main) and the tests of an area are then
# compiled in TOVARAL_UNIDADES_POR_AREA units, which pays the precompiled header and the shared
# templates once per unit instead of once per file. Which file goes to which unit depends only on
# its path, never on the machine, and a new file changes only the unit it joins. Names at file
# scope (even in anonymous namespaces) must be unique per area.

option(TOVARAL_UNITY "Compile an area's sources together, in a fixed number of units" OFF)
# Two: the fewest units that keep a two-core machine busy, measured fastest in all there.
set(TOVARAL_UNIDADES_POR_AREA 2 CACHE STRING
    "Units the app's sources and the tests of one area are split into (with TOVARAL_UNITY)")
# The other folders (tools, the tests' support) are batched by folder, this many sources a unit.
set(TOVARAL_UNITY_LOTE 64 CACHE STRING "Sources per unit at most outside the areas")

# GCC takes a type in an anonymous namespace of a source included by the unit's file for one in a
# header shared between units, and warns of it; here each such type still lives in one unit.
function(tovaral_unidad_sin_aviso_de_enlace destino)
    target_compile_options(${destino} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# Splits `fuentes` (the arguments after `tamano`) by folder below `raiz`. Sets in the caller
# `<prefijo>` to the lot names ("<folder>_<n>", n from 1; "raiz" for files directly under `raiz`)
# and `<prefijo>_<lot>` to each lot's files, as given. Without PARTES a folder is cut into lots
# of at most `tamano` files, in name order. With POR_AREA the folder is only the first one below
# `raiz`. With PARTES n a folder goes into at most n lots (fewer when it has under `tamano` files
# a lot), each file to the lot its path's hash names: the same on every machine, and a file added
# or removed changes only its own lot.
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
        list(APPEND rutas_${clave} ${rel})
        list(APPEND claves ${clave})
    endforeach()
    list(REMOVE_DUPLICATES claves)
    set(lotes "")
    foreach(clave IN LISTS claves)
        list(LENGTH archivos_${clave} total)
        if(ARG_PARTES)
            math(EXPR partes "${total} / ${tamano}")
            if(partes GREATER ARG_PARTES)
                set(partes ${ARG_PARTES})
            elseif(partes LESS 1)
                set(partes 1)
            endif()
        else()
            list(SORT archivos_${clave})
        endif()
        set(i 0)
        foreach(f IN LISTS archivos_${clave})
            if(ARG_PARTES)
                list(GET rutas_${clave} ${i} rel)
                string(MD5 huella "${rel}")
                string(SUBSTRING "${huella}" 0 7 huella)
                math(EXPR n "0x${huella} % ${partes} + 1")
            else()
                math(EXPR n "${i} / ${tamano} + 1")
            endif()
            list(APPEND ${prefijo}_${clave}_${n} ${f})
            list(APPEND lotes ${clave}_${n})
            math(EXPR i "${i} + 1")
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES lotes)
    list(SORT lotes)
    foreach(lote IN LISTS lotes)
        list(SORT ${prefijo}_${lote})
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
