# Precompiled headers, compiled once for many targets instead of parsed again
# in every source: the Qt and standard headers most sources include.
#
# kelvaro_precompile_headers(), called at the end of the top CMakeLists once
# every target is defined, sorts the project's C++ targets that use Qt Widgets
# into groups that can share one precompiled header, and gives each group's
# first target the header and the others the same (REUSE_FROM). The compiler
# takes a precompiled header only where its settings match those it was made
# with: the same kind of position-independent code (a library's -fPIC, an
# executable's -fPIE) and the same macros from the libraries' flags (Qt's
# module macros, _REENTRANT from libpulse, Qt Test's folders of the test). So
# a group holds the libraries or the executables compiled with the same
# imported libraries, and for Qt Test programs those of one folder.
# -DKELVARO_PRECOMPILED_HEADERS=OFF builds without.

option(KELVARO_PRECOMPILED_HEADERS "Share precompiled Qt headers between the targets" ON)

set(kelvaro_pch_headers
    <algorithm> <array> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
    <functional> <limits> <map> <memory> <optional> <set> <string> <utility> <vector>
    <QAbstractButton> <QApplication> <QByteArray> <QCheckBox> <QColor> <QDir>
    <QElapsedTimer> <QFile> <QFileInfo> <QGuiApplication> <QImage> <QLabel>
    <QLineEdit> <QList> <QMenuBar> <QMimeData> <QObject> <QPainter> <QPoint>
    <QPointer> <QPushButton> <QRadioButton> <QRect> <QRegularExpression>
    <QString> <QStringList> <QTimer> <QWidget>)
# With Qt Test: the test's own headers, and what drives processes and threads.
set(kelvaro_pch_test_headers <atomic> <mutex> <thread>
    <QProcess> <QSignalSpy> <QTemporaryDir> <QTest> <QThread>)

# kelvaro_pch_walk(TARGET COMPILED ALL): the imported libraries TARGET is
# compiled with (their flags reach its sources), and every target it builds on
# (linked, also for linking only, or added as a dependency).
function(kelvaro_pch_walk target compiled_out all_out)
    set(compiled)
    set(all)
    set(queue "c:${target}")
    while(queue)
        list(POP_FRONT queue entry)
        string(SUBSTRING "${entry}" 0 1 kind)
        string(SUBSTRING "${entry}" 2 -1 item)
        if(item MATCHES "^\\$<LINK_ONLY:(.*)>$")
            set(item ${CMAKE_MATCH_1})
            set(kind l)
        endif()
        if(NOT TARGET "${item}" OR "${kind}:${item}" IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${kind}:${item}")
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            list(APPEND queue "${kind}:${aliased}")
            continue()
        endif()
        if(NOT item STREQUAL target)
            list(APPEND all ${item})
        endif()
        get_target_property(imported ${item} IMPORTED)
        if(imported AND kind STREQUAL c)
            list(APPEND compiled ${item})
        endif()
        set(links)
        get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        if(item STREQUAL target)
            get_target_property(own ${item} LINK_LIBRARIES)
            if(own)
                list(APPEND links ${own})
            endif()
        endif()
        foreach(link IN LISTS links)
            list(APPEND queue "${kind}:${link}")
        endforeach()
        if(NOT imported)
            get_target_property(own ${item} LINK_LIBRARIES)
            get_target_property(added ${item} MANUALLY_ADDED_DEPENDENCIES)
            foreach(link IN LISTS own added)
                if(link)
                    list(APPEND queue "l:${link}")
                endif()
            endforeach()
        endif()
    endwhile()
    list(REMOVE_DUPLICATES compiled)
    list(SORT compiled)
    list(REMOVE_DUPLICATES all)
    set(${compiled_out} ${compiled} PARENT_SCOPE)
    set(${all_out} ${all} PARENT_SCOPE)
endfunction()

function(kelvaro_pch_directory_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        kelvaro_pch_directory_targets(${subdir} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(kelvaro_precompile_headers)
    if(NOT KELVARO_PRECOMPILED_HEADERS)
        return()
    endif()
    kelvaro_pch_directory_targets(${CMAKE_SOURCE_DIR} targets)
    set(groups)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(own ${target} PRECOMPILE_HEADERS)
        get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$" OR own OR reused OR NOT sources)
            continue()
        endif()
        kelvaro_pch_walk(${target} compiled all)
        if(NOT "Qt6::Widgets" IN_LIST compiled)
            continue()
        endif()
        set(key "${type};${compiled}")
        if("Qt6::Test" IN_LIST compiled)
            get_target_property(dir ${target} SOURCE_DIR)
            list(APPEND key ${dir})
        endif()
        string(MD5 group "${key}")
        if(NOT group IN_LIST groups)
            list(APPEND groups ${group})
        endif()
        list(APPEND members_${group} ${target})
        list(LENGTH sources count)
        math(EXPR sources_${group} "${sources_${group}}+0+${count}")
        set(builds_on_${target} ${all})
        set(test_${group} OFF)
        if("Qt6::Test" IN_LIST compiled)
            set(test_${group} ON)
        endif()
    endforeach()
    foreach(group IN LISTS groups)
        set(members ${members_${group}})
        # A header made for one or two sources saves nothing.
        if(sources_${group} LESS 3)
            continue()
        endif()
        # The group's header is made by a member that builds on no other one,
        # so that sharing it adds no cycle.
        set(owner)
        foreach(member IN LISTS members)
            set(free ON)
            foreach(other IN LISTS members)
                if(other IN_LIST builds_on_${member})
                    set(free OFF)
                endif()
            endforeach()
            if(free)
                set(owner ${member})
                break()
            endif()
        endforeach()
        if(NOT owner)
            continue()
        endif()
        target_precompile_headers(${owner} PRIVATE ${kelvaro_pch_headers})
        if(test_${group})
            target_precompile_headers(${owner} PRIVATE ${kelvaro_pch_test_headers})
        endif()
        foreach(member IN LISTS members)
            if(NOT member STREQUAL owner)
                target_precompile_headers(${member} REUSE_FROM ${owner})
            endif()
            # A test program keeps its Qt classes in its source, whose moc
            # output it includes: the compilation of the other moc output is
            # empty, and reading the precompiled header would take longer.
            get_target_property(type ${member} TYPE)
            get_target_property(dir ${member} BINARY_DIR)
            if(type STREQUAL EXECUTABLE)
                set_source_files_properties(${dir}/${member}_autogen/mocs_compilation.cpp
                    TARGET_DIRECTORY ${member} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endforeach()
    endforeach()
endfunction()
