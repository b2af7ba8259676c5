# Lints the module's QML files once more, as copies in which each line excepted from the
# unqualified-name check has its comment removed and the context names it reaches replaced by an
# object the linter does not look into. Qt 6.4's linter stops reading a function or binding at
# the first name it cannot resolve, excepted or not: in the copies it reads on, and a mistyped
# name on an excepted line fails the lint.
#
# cmake -DQMLLINT=<qmllint> -DSOURCE_DIR=<module sources> -DMODULE_DIR=<module build folder>
#       -DCOPY_DIR=<folder for the copies> -DBUILD_DIR=<build folder> -DQT_QML_DIR=<Qt's QML>
#       -P LintExceptedLines.cmake

set(exception_comment " // qmllint disable unqualified")
set(context_names "talvik|dokManager|appWindow|window|ventilationList")

# The line with the comment removed and each context name replaced: a name is one that no
# letter, digit, underscore or dot precedes and no letter, digit or underscore follows.
function(lint_copy_of_line line out_var)
    string(REPLACE "${exception_comment}" "" line "${line}")
    set(line " ${line} ")
    # Twice: two names with one character between them share it.
    foreach(pass 1 2)
        string(REGEX REPLACE "([^A-Za-z0-9_.$])(${context_names})([^A-Za-z0-9_$])" "\\1({})\\3"
               line "${line}")
    endforeach()
    string(REGEX REPLACE "^ (.*) $" "\\1" line "${line}")
    set(${out_var} "${line}" PARENT_SCOPE)
endfunction()

function(lint_copy_of_file source copy)
    file(READ "${source}" text)
    set(copied "")
    while(NOT text STREQUAL "")
        string(FIND "${text}" "\n" end)
        if(end EQUAL -1)
            set(line "${text}")
            set(text "")
            set(newline "")
        else()
            string(SUBSTRING "${text}" 0 ${end} line)
            math(EXPR rest "${end} + 1")
            string(SUBSTRING "${text}" ${rest} -1 text)
            set(newline "\n")
        endif()
        string(FIND "${line}" "${exception_comment}" at)
        if(NOT at EQUAL -1)
            lint_copy_of_line("${line}" line)
        endif()
        string(APPEND copied "${line}${newline}")
    endwhile()
    file(WRITE "${copy}" "${copied}")
endfunction()

file(REMOVE_RECURSE "${COPY_DIR}")
file(MAKE_DIRECTORY "${COPY_DIR}")
# The module's qmldir and type description, so that the copies resolve one another as the
# module's files, and the linter's settings.
file(STRINGS "${MODULE_DIR}/qmldir" typeinfo REGEX "^typeinfo ")
string(REGEX REPLACE "^typeinfo " "" typeinfo "${typeinfo}")
file(COPY "${MODULE_DIR}/qmldir" "${MODULE_DIR}/${typeinfo}" DESTINATION "${COPY_DIR}")
if(EXISTS "${SOURCE_DIR}/.qmllint.ini")
    file(COPY "${SOURCE_DIR}/.qmllint.ini" DESTINATION "${COPY_DIR}")
endif()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.qml" "${SOURCE_DIR}/*.js")
set(qml_copies "")
foreach(source IN LISTS sources)
    get_filename_component(folder "${COPY_DIR}/${source}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    lint_copy_of_file("${SOURCE_DIR}/${source}" "${COPY_DIR}/${source}")
    if(source MATCHES "\\.qml$")
        list(APPEND qml_copies "${COPY_DIR}/${source}")
    endif()
endforeach()

execute_process(COMMAND "${QMLLINT}" --bare -I "${BUILD_DIR}" -I "${QT_QML_DIR}" ${qml_copies}
                WORKING_DIRECTORY "${COPY_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "qmllint found the faults above in the copies in ${COPY_DIR}, whose lines "
                        "excepted from the unqualified-name check reach no context name.")
endif()
