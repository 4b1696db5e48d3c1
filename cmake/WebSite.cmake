# The web build (Emscripten): each program twice from the same objects, so
# with the same WebAssembly inside:
#   site/NAME.js + NAME.wasm  for the page (web/), a module whose factory
#                       createNAME the page calls with its terminal;
#   node/NAME           one file that node runs on descriptors 0, 1 and 2,
#                       for the end-to-end tests (tools/test-web). Its
#                       WebAssembly is inside it, so the old loader never
#                       asks today's node's global fetch for a file.
# Both suspend a read with Asyncify until the host has bytes; neither has a
# thread. The site is build-web/site/: index.html, its scripts, the programs
# and xterm.js, which `npm ci` installs from web/package-lock.json into the
# build folder, never fetched by the page from anywhere else.
set(WEB_SITE ${PROJECT_BINARY_DIR}/site)
set(WEB_NODE ${PROJECT_BINARY_DIR}/node)
set(WEB_HOST ${PROJECT_SOURCE_DIR}/runtime/web/Host.js)
set(WEB_LINK_OPTIONS
  "SHELL:--js-library ${WEB_HOST}"
  "SHELL:-s ASYNCIFY=1"
  "SHELL:-s ASYNCIFY_IMPORTS=[WebRead]"
  "SHELL:-s EXIT_RUNTIME=1"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1")

get_property(web_programs GLOBAL PROPERTY CONSOLE_PROGRAMS)
foreach(name IN LISTS web_programs)
  set_target_properties(${name} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${WEB_SITE}
                        LINK_DEPENDS ${WEB_HOST})
  target_link_options(${name} PRIVATE ${WEB_LINK_OPTIONS} "SHELL:-s ENVIRONMENT=web"
                      "SHELL:-s MODULARIZE=1" "SHELL:-s EXPORT_NAME=create${name}")
  add_executable(${name}_node ${name}/Main.cc)
  target_link_libraries(${name}_node PRIVATE ${name}_core)
  set_target_properties(${name}_node PROPERTIES OUTPUT_NAME ${name} SUFFIX ""
                        RUNTIME_OUTPUT_DIRECTORY ${WEB_NODE} LINK_DEPENDS ${WEB_HOST})
  target_link_options(${name}_node PRIVATE ${WEB_LINK_OPTIONS} "SHELL:-s ENVIRONMENT=node"
                      "SHELL:-s SINGLE_FILE=1")
endforeach()

# xterm.js as the lockfile pins it, installed apart from the sources.
set(web_npm ${PROJECT_BINARY_DIR}/npm)
set(web_xterm ${web_npm}/node_modules/@xterm/xterm)
# npm keeps the package's own file times, so a stamp tells when it ran.
add_custom_command(OUTPUT ${web_npm}/installed.stamp
  BYPRODUCTS ${web_xterm}/lib/xterm.js ${web_xterm}/css/xterm.css
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_npm}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/package.json
          ${PROJECT_SOURCE_DIR}/web/package-lock.json ${web_npm}
  COMMAND npm ci --prefix ${web_npm} --no-audit --no-fund
  COMMAND ${CMAKE_COMMAND} -E touch ${web_npm}/installed.stamp
  DEPENDS ${PROJECT_SOURCE_DIR}/web/package.json ${PROJECT_SOURCE_DIR}/web/package-lock.json
  COMMENT "npm ci: xterm.js for the page" VERBATIM)

set(web_pages index.html Page.js Terminal.js page.css)
set(web_copied)
foreach(file IN LISTS web_pages)
  add_custom_command(OUTPUT ${WEB_SITE}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${file} ${WEB_SITE}/${file}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/${file} VERBATIM)
  list(APPEND web_copied ${WEB_SITE}/${file})
endforeach()
foreach(file lib/xterm.js css/xterm.css)
  get_filename_component(leaf ${file} NAME)
  add_custom_command(OUTPUT ${WEB_SITE}/xterm/${leaf}
    COMMAND ${CMAKE_COMMAND} -E copy ${web_xterm}/${file} ${WEB_SITE}/xterm/${leaf}
    DEPENDS ${web_npm}/installed.stamp VERBATIM)
  list(APPEND web_copied ${WEB_SITE}/xterm/${leaf})
endforeach()
add_custom_target(site ALL DEPENDS ${web_copied})
