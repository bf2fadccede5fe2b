# Precompiled headers: the Qt, QCoro, nlohmann and standard headers that most units include.
# Parsing them once per target instead of once per unit is most of a clean build's time.
# Works with ccache as the compiler launcher when its sloppiness includes pch_defines,time_macros.

option(TOVARAL_PCH "Build with precompiled headers" ON)

set(TOVARAL_PCH_APP
    <algorithm> <chrono> <functional> <memory> <optional> <stdexcept> <string> <string_view>
    <utility> <vector>
    <QByteArray> <QDateTime> <QHash> <QList> <QObject> <QPointer> <QString> <QStringList>
    <QTimer> <QUrl>
    <QApplication> <QColor> <QDialog> <QFrame> <QHBoxLayout> <QLabel> <QLineEdit> <QPainter>
    <QPushButton> <QScrollArea> <QToolButton> <QVBoxLayout> <QWidget>
    <nlohmann/json.hpp>
    <qcoro/qcorotask.h>)

set(TOVARAL_PCH_PRUEBAS ${TOVARAL_PCH_APP} <QtTest> <QSignalSpy> <QTemporaryDir>)

# A target whose only job is to hold one precompiled header that the programs of one folder
# reuse: programs sharing a folder share its compile definitions, which a reused header needs.
function(tovaral_pch_compartido nombre)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "LIBRERIAS;CABECERAS")
    set(fuente ${CMAKE_CURRENT_BINARY_DIR}/${nombre}.cpp)
    if(NOT EXISTS ${fuente})
        file(WRITE ${fuente} "// Holds the precompiled header shared by this folder's programs.\n")
    endif()
    add_library(${nombre} OBJECT ${fuente})
    target_link_libraries(${nombre} PRIVATE ${ARG_LIBRERIAS})
    set_target_properties(${nombre} PROPERTIES AUTOMOC OFF)
    if(TOVARAL_PCH)
        target_precompile_headers(${nombre} PRIVATE ${ARG_CABECERAS})
    endif()
endfunction()

# Makes a program reuse the precompiled header of a holder made by tovaral_pch_compartido.
function(tovaral_usar_pch destino origen)
    if(TOVARAL_PCH)
        target_precompile_headers(${destino} REUSE_FROM ${origen})
    endif()
endfunction()

# A program whose sources include their own moc output gets an empty moc unit; loading the
# precompiled header there would cost seconds for nothing.
function(tovaral_sin_pch_en_moc_vacio destino)
    set_source_files_properties(
        ${CMAKE_CURRENT_BINARY_DIR}/${destino}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${destino} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
