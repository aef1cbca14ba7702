# Manual pages made by the build from each program's own --help and --version
# (help2man) and an include file in docs/man with what the help does not say
# (files, environment, examples), so that a page never falls behind its
# program's options. Installed compressed into share/man/man<section> with the
# program's package component.
#
#   quelnet_man_page(<program target> [SECTION <n>] [LANGUAGE pl]
#                    [COMPONENT <component>] [HELP_WRAPPER <script>])
#
# The include file is docs/man/<program>.h2m; its [NAME] section names the
# page. SECTION: 1 unless given (8 for a daemon). LANGUAGE pl: the program
# speaks Polish, so the whole page is Polish: help2man runs in the Polish
# locale, which gives the headings in Polish and takes the program's "Użycie:"
# line as the synopsis; the include file then names its sections in Polish
# ([NAZWA], [PLIKI], ...). A page exists in one language only: the Polish
# programs have no English help to make an English page from, so their Polish
# page is the one in share/man/man<section>.
# HELP_WRAPPER: a script run as "<script> <program> --help|--version" that
# prints a fuller help than the program's first --help (quelnetctl: every
# command's help).
#
# The pages are built into <build>/man/man<section>, a tree that man -M and
# MANPATH take (the unit check finds quelnet-bridge(8) there).
include(GNUInstallDirs)
find_program(QUELNET_HELP2MAN help2man)
find_program(QUELNET_GZIP gzip)
find_program(QUELNET_LOCALEDEF localedef)
if(NOT QUELNET_HELP2MAN)
  message(STATUS "help2man not found: no manual pages (tools/install-deps.sh installs it)")
endif()

add_custom_target(man-pages ALL)

# The Polish locale for help2man: the system's when it has one, else compiled
# into the build folder from the definitions of Debian's "locales" package
# (no root needed) and found there through LOCPATH.
set(QUELNET_MAN_LOCALE_DEPENDS)
set(QUELNET_MAN_LOCPATH)
execute_process(COMMAND locale -a OUTPUT_VARIABLE quelnet_locales ERROR_QUIET)
if(NOT quelnet_locales MATCHES "pl_PL\\.(utf8|UTF-8)")
  if(QUELNET_LOCALEDEF AND EXISTS /usr/share/i18n/locales/pl_PL)
    set(QUELNET_MAN_LOCPATH ${PROJECT_BINARY_DIR}/man/locale)
    add_custom_command(OUTPUT ${QUELNET_MAN_LOCPATH}/pl_PL.UTF-8/LC_MESSAGES/SYS_LC_MESSAGES
      COMMAND ${QUELNET_LOCALEDEF} -i pl_PL -f UTF-8 ${QUELNET_MAN_LOCPATH}/pl_PL.UTF-8
      COMMENT "Polish locale for the manual pages" VERBATIM)
    set(QUELNET_MAN_LOCALE_DEPENDS ${QUELNET_MAN_LOCPATH}/pl_PL.UTF-8/LC_MESSAGES/SYS_LC_MESSAGES)
  else()
    message(STATUS "no pl_PL.UTF-8 locale and no way to make one (package locales): Polish manual pages get English headings")
  endif()
endif()

function(quelnet_man_page program)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMPONENT;HELP_WRAPPER;SECTION;LANGUAGE" "")
  # Sanitizer and fuzzing builds are never installed: no pages there.
  if(NOT QUELNET_HELP2MAN OR QUELNET_SANITIZE OR QUELNET_FUZZ)
    return()
  endif()
  if(NOT arg_COMPONENT)
    set(arg_COMPONENT Unspecified)
  endif()
  if(NOT arg_SECTION)
    set(arg_SECTION 1)
  endif()
  set(locale C.UTF-8)
  set(env LC_ALL=C.UTF-8)
  set(depends)
  if(arg_LANGUAGE STREQUAL "pl")
    set(locale pl_PL.UTF-8)
    if(QUELNET_MAN_LOCPATH)
      list(APPEND env LOCPATH=${QUELNET_MAN_LOCPATH})
      list(APPEND depends ${QUELNET_MAN_LOCALE_DEPENDS})
    endif()
  elseif(arg_LANGUAGE)
    message(FATAL_ERROR "quelnet_man_page(${program}): no LANGUAGE ${arg_LANGUAGE}")
  endif()
  set(include ${PROJECT_SOURCE_DIR}/docs/man/${program}.h2m)
  set(page ${PROJECT_BINARY_DIR}/man/man${arg_SECTION}/${program}.${arg_SECTION})
  if(arg_HELP_WRAPPER)
    set(run bash ${arg_HELP_WRAPPER} $<TARGET_FILE:${program}>)
    list(APPEND depends ${arg_HELP_WRAPPER})
  else()
    set(run $<TARGET_FILE:${program}>)
  endif()
  # help2man runs the program by name: a wrapper script is given as a small
  # executable script that calls it with the program's path.
  set(runner ${PROJECT_BINARY_DIR}/man/run/${program})
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man/run ${PROJECT_BINARY_DIR}/man/man${arg_SECTION}
    COMMAND ${CMAKE_COMMAND} -DOUT=${runner} "-DRUN=${run}"
            -P ${PROJECT_SOURCE_DIR}/cmake/WriteHelpRunner.cmake
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${env}
            ${QUELNET_HELP2MAN} --no-info --no-discard-stderr --locale=${locale} --section=${arg_SECTION}
            --include=${include} --output=${page} ${runner}
    COMMAND ${QUELNET_GZIP} -9nf ${page}
    DEPENDS ${program} ${include} ${depends} ${PROJECT_SOURCE_DIR}/cmake/WriteHelpRunner.cmake
    COMMENT "Manual page ${program}(${arg_SECTION})" VERBATIM)
  add_custom_target(man-${program} DEPENDS ${page}.gz)
  add_dependencies(man-pages man-${program})
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${arg_SECTION} COMPONENT ${arg_COMPONENT})
endfunction()
