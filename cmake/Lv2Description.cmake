# SPDX-License-Identifier: GPL-3.0-or-later
# Amends the LV2 module's description (dsp.ttl, manifest.ttl and ui.ttl,
# written by the framework's manifest program) with what the module's own
# entry point (plugin/Lv2Entry.cpp) makes true: the two event ports may stay
# unconnected, and a host need not offer a URID map, options or a bound on
# block lengths.
# The framework also writes the maker's e-mail address as a bare IRI, which
# hosts read as a file inside the bundle; it becomes a mailto: IRI.
#
# And the version: hosts read it from manifest.ttl alone (lilv, to choose the
# newest of several installed copies), where the framework writes none, and
# the framework writes the program version as micro version of minor version
# 0, which marks an experimental plug-in that hosts should not offer. The
# program version becomes the minor version, micro version 0, in both files.
#
# And what the LV2 schemas say of the terms used: the maker and release are
# properties of a project, so the plug-in is a doap:Project as well; the UI's
# ui:noUserResize is a feature (and a resizable UI does not have it), not
# extension data, and opts:interface is extension data, not a feature; the
# property the framework's presets store their program in is defined.
# Run as a script:
#   cmake -DTTL=<dsp.ttl> -DVERSION=<program version> -P <this file>

if(NOT VERSION MATCHES "^[0-9]+$")
    message(FATAL_ERROR "VERSION must be a whole number, not \"${VERSION}\"")
endif()

set(version "\tlv2:minorVersion ${VERSION} ;\n\tlv2:microVersion 0 ;\n")

include(${CMAKE_CURRENT_LIST_DIR}/VelarinReplaceOnce.cmake)

function(replace_once from to)
    velarin_replace_once(text "${from}" "${to}" "${file}")
    set(text "${text}" PARENT_SCOPE)
endfunction()

set(file "${TTL}")
file(READ "${file}" text)

set(optional "\t\tlv2:portProperty lv2:connectionOptional ;\n")
replace_once("\t\tlv2:symbol \"in\" ;\n" "\t\tlv2:symbol \"in\" ;\n${optional}")
replace_once("\t\tlv2:symbol \"out\" ;\n" "\t\tlv2:symbol \"out\" ;\n${optional}")
replace_once("\tlv2:requiredFeature\n\t\turid:map ,\n\t\topts:options ,\n\t\tbufs:boundedBlockLength ;\n"
             "\tlv2:optionalFeature\n\t\turid:map ,\n\t\topts:options ,\n\t\tbufs:boundedBlockLength ;\n")
replace_once("\tlv2:minorVersion 0 ;\n\tlv2:microVersion ${VERSION} ;\n" "${version}")

replace_once("\ta lv2:Plugin ;\n" "\ta lv2:Plugin ,\n\t\tdoap:Project ;\n")

string(REGEX REPLACE "foaf:mbox <([^:>]+@[^>]+)>" "foaf:mbox <mailto:\\1>" text "${text}")

string(APPEND text "
plug:Program
\ta rdf:Property ;
\trdfs:label \"program\" ;
\trdfs:comment \"The index of the program a preset selects.\" ;
\trdfs:range xsd:int .
")

file(WRITE "${file}" "${text}")

get_filename_component(bundle "${TTL}" DIRECTORY)
set(file "${bundle}/manifest.ttl")
file(READ "${file}" text)
replace_once("\ta lv2:Plugin ;\n" "\ta lv2:Plugin ;\n${version}")
file(WRITE "${file}" "${text}")

set(file "${bundle}/ui.ttl")
file(READ "${file}" text)
replace_once("\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;\n"
             "\t\topts:interface ,\n\t\tui:resize ;\n")
replace_once("\t\topts:interface ,\n\t\topts:options ;\n" "\t\topts:options ;\n")
file(WRITE "${file}" "${text}")
