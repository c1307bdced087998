# Amends the LV2 module's description (dsp.ttl, written by the framework's
# manifest program) with what the module's own entry point (plugin/Lv2Entry.cpp)
# makes true: the two event ports may stay unconnected, and a host need not
# offer a URID map, options or a bound on block lengths. The framework also
# writes the maker's e-mail address as a bare IRI, which hosts read as a file
# inside the bundle; it becomes a mailto: IRI. Run as a script:
#   cmake -DTTL=<dsp.ttl> -P <this file>

file(READ "${TTL}" text)

# Fails the build where the framework now writes something else, which needs
# looking at again.
function(replace_once from to)
    string(FIND "${text}" "${from}" first)
    string(FIND "${text}" "${from}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "${TTL}: expected one of:\n${from}")
    endif()
    string(REPLACE "${from}" "${to}" replaced "${text}")
    set(text "${replaced}" PARENT_SCOPE)
endfunction()

set(optional "\t\tlv2:portProperty lv2:connectionOptional ;\n")
replace_once("\t\tlv2:symbol \"in\" ;\n" "\t\tlv2:symbol \"in\" ;\n${optional}")
replace_once("\t\tlv2:symbol \"out\" ;\n" "\t\tlv2:symbol \"out\" ;\n${optional}")
replace_once("\tlv2:requiredFeature\n\t\turid:map ,\n\t\topts:options ,\n\t\tbufs:boundedBlockLength ;\n"
             "\tlv2:optionalFeature\n\t\turid:map ,\n\t\topts:options ,\n\t\tbufs:boundedBlockLength ;\n")

string(REGEX REPLACE "foaf:mbox <([^:>]+@[^>]+)>" "foaf:mbox <mailto:\\1>" text "${text}")

file(WRITE "${TTL}" "${text}")
