# The rule for arrows (docs/architecture.md), held at configure time: a target of the program's
# layers links only targets of the layers below it, or of its own folder, and never a target of
# the tests, the benchmarks or the tools. Every target that a layer's folder defines is checked,
# so a new target of a layer needs no entry here; a new layer needs one.

# The program's folders, from the bottom; the folders of one entry are beside each other.
set(quibron_layers
    "core"
    "trace images"
    "fontlist sampleview about"
    "mainwindow"
    "app")

# quibron_check_layers(): stops the configuration, naming the link, when an arrow runs upward,
# sideways or out of the program.
function(quibron_check_layers)
    set(rank 0)
    set(layer_targets)
    foreach(layer IN LISTS quibron_layers)
        separate_arguments(folders UNIX_COMMAND "${layer}")
        foreach(folder IN LISTS folders)
            get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}
                         PROPERTY BUILDSYSTEM_TARGETS)
            foreach(target IN LISTS targets)
                set(rank_of_${target} ${rank})
                set(folder_of_${target} ${folder})
                list(APPEND layer_targets ${target})
            endforeach()
        endforeach()
        math(EXPR rank "${rank} + 1")
    endforeach()

    foreach(target IN LISTS layer_targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
        else()
            get_target_property(links ${target} LINK_LIBRARIES)
        endif()
        if(NOT links)
            continue()
        endif()
        foreach(link IN LISTS links)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(NOT TARGET ${link})
                continue()
            endif()
            get_target_property(imported ${link} IMPORTED)
            if(imported)
                continue()
            endif()
            if(NOT DEFINED rank_of_${link})
                message(FATAL_ERROR "${target} (${folder_of_${target}}/) links ${link}, which is "
                                    "no part of the program's layers")
            endif()
            if(folder_of_${link} STREQUAL folder_of_${target})
                continue()
            endif()
            if(NOT rank_of_${link} LESS rank_of_${target})
                message(FATAL_ERROR "${target} (${folder_of_${target}}/) links ${link} "
                                    "(${folder_of_${link}}/), which is not below it")
            endif()
        endforeach()
    endforeach()
endfunction()
