# Gives the output ports in the LV2 bundle's Turtle their speaker names, once the framework's
# helper has written it: JUCE 7 calls them "Audio Out 1" to "Audio Out N", which tells a user
# of a host nothing about where each channel goes.
#   cmake -DTTL=<bundle>/dsp.ttl "-DNAMES=Left|Right|…" -P NameLv2OutputPorts.cmake
# Fails when the Turtle does not have exactly one port per name, so that a framework that names
# its ports differently breaks the build rather than leaving the old names.
if(NOT EXISTS "${TTL}")
    message(FATAL_ERROR "no Turtle file at ${TTL}")
endif()

file(READ "${TTL}" text)
string(REPLACE "|" ";" names "${NAMES}")
list(LENGTH names count)

set(number 0)
foreach(name IN LISTS names)
    math(EXPR number "${number} + 1")
    set(generic "lv2:name \"Audio Out ${number}\" ;")
    string(FIND "${text}" "${generic}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${TTL}: no port named \"Audio Out ${number}\" to rename to \"${name}\"")
    endif()
    string(REPLACE "${generic}" "lv2:name \"${name}\" ;" text "${text}")
endforeach()

math(EXPR number "${count} + 1")
string(FIND "${text}" "lv2:symbol \"audio_out_${number}\"" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "${TTL}: more output ports than the ${count} names given")
endif()

file(WRITE "${TTL}" "${text}")
