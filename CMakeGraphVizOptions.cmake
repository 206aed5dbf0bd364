# What `cmake --graphviz` draws for docs/targets.dot (docs/architecture.md): the program's own
# targets and the links between them, without the libraries from outside and their own links.
set(GRAPHVIZ_GRAPH_NAME "Quibron")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
