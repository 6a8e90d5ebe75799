# Puts the factory bank into the LV2 bundle once the framework's helper has written its
# Turtle: presets.ttl from the preset files (written by the tool that writes those files), the
# presets' entries in manifest.ttl, and without the nameless preset the framework lists for the
# plug-in's one program.
#   cmake -DBUNDLE=<bundle> -DTOOL=<wendrel-make-presets> -DFACTORY=<factory preset folder>
#         -DURI=<plug-in URI> -P AddLv2FactoryPresets.cmake
# Fails when the manifest does not list exactly that one program preset, so that a framework
# that writes its presets differently breaks the build rather than leaving a stray entry.
set(manifest "${BUNDLE}/manifest.ttl")
if(NOT EXISTS "${manifest}")
    message(FATAL_ERROR "no manifest at ${manifest}")
endif()

execute_process(
    COMMAND "${TOOL}" --lv2 "${FACTORY}" "${BUNDLE}" "${URI}"
    OUTPUT_VARIABLE entries
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "writing the LV2 factory presets failed (${result})")
endif()

file(READ "${manifest}" text)

set(program "<${URI}:preset1>")
string(FIND "${text}" "${program}" start)
string(FIND "${text}" "<${URI}:preset2>" second)
if(start EQUAL -1 OR NOT second EQUAL -1)
    message(FATAL_ERROR "${manifest}: expected exactly one program preset ${program}")
endif()

string(SUBSTRING "${text}" 0 ${start} before)
string(SUBSTRING "${text}" ${start} -1 rest)
set(blockEnd "] .\n")
string(FIND "${rest}" "${blockEnd}" length)
if(length EQUAL -1)
    message(FATAL_ERROR "${manifest}: the program preset does not end as expected")
endif()
string(LENGTH "${blockEnd}" endLength)
math(EXPR length "${length} + ${endLength}")
string(SUBSTRING "${rest}" ${length} -1 after)
string(STRIP "${before}${after}" kept)

file(WRITE "${manifest}" "${kept}\n\n${entries}")
