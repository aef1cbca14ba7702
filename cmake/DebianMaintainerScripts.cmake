# cmake -DPACKAGE=<name> -DOUT=<folder> -DTEMPLATES=<folder>
#       "-DUNITS=<unit file>;..." "-DCONFFILES=<file>=</etc/path>;..."
#       -DDH_INSTALLSYSTEMD=<path> -DDH_INSTALLDEB=<path>
#       -P DebianMaintainerScripts.cmake
# Writes a package's maintainer scripts and conffiles list into OUT/DEBIAN as
# Debian's own helpers write them: a scratch debian/ tree holds the package's
# systemd units and configuration files, dh_installsystemd writes the
# service's steps (enable and start on install, stop on remove, daemon-reload,
# purge of the enablement state) and dh_installdeb joins them with the
# package's own scripts (TEMPLATES/<package>.postinst|prerm|postrm, where
# #DEBHELPER# marks their place) and lists the files under /etc as conffiles.
set(debian ${OUT}/scratch/debian)
set(tree ${debian}/${PACKAGE})
file(REMOVE_RECURSE ${OUT}/scratch ${OUT}/DEBIAN)
file(MAKE_DIRECTORY ${tree}/lib/systemd/system ${OUT}/DEBIAN)
file(WRITE ${debian}/control "Source: ${PACKAGE}\nBuild-Depends: debhelper-compat (= 13)\n\n"
     "Package: ${PACKAGE}\nArchitecture: any\nDescription: ${PACKAGE}\n ${PACKAGE}\n")
foreach(unit IN LISTS UNITS)
  file(COPY ${unit} DESTINATION ${tree}/lib/systemd/system)
endforeach()
foreach(pair IN LISTS CONFFILES)
  string(REGEX MATCH "^([^=]+)=(/etc/.+)$" matched "${pair}")
  if(NOT matched)
    message(FATAL_ERROR "CONFFILES: '${pair}' is not <file>=</etc/path>")
  endif()
  get_filename_component(dir ${CMAKE_MATCH_2} DIRECTORY)
  get_filename_component(name ${CMAKE_MATCH_2} NAME)
  file(COPY ${CMAKE_MATCH_1} DESTINATION ${tree}${dir})
  get_filename_component(source_name ${CMAKE_MATCH_1} NAME)
  file(RENAME ${tree}${dir}/${source_name} ${tree}${dir}/${name})
endforeach()
foreach(script postinst prerm postrm preinst)
  if(EXISTS ${TEMPLATES}/${PACKAGE}.${script})
    file(COPY ${TEMPLATES}/${PACKAGE}.${script} DESTINATION ${debian})
  endif()
endforeach()
foreach(helper ${DH_INSTALLSYSTEMD} ${DH_INSTALLDEB})
  execute_process(COMMAND ${helper} -p${PACKAGE} WORKING_DIRECTORY ${OUT}/scratch RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${helper} failed for ${PACKAGE}")
  endif()
endforeach()
file(GLOB written ${tree}/DEBIAN/*)
foreach(file IN LISTS written)
  file(COPY ${file} DESTINATION ${OUT}/DEBIAN)
endforeach()
