# Writes the service worker of one build: its cache is named after the hash of the build's files.
#   cmake -DOUT=dir -DTEMPLATE=service_worker.js -P write-worker.cmake
set(content "")
foreach(file index.html index.js index.wasm index.data)
  file(SHA256 ${OUT}/${file} hash)
  string(APPEND content ${hash})
endforeach()
string(SHA256 build "${content}")
string(SUBSTRING ${build} 0 16 BUILD_HASH)
configure_file(${TEMPLATE} ${OUT}/sw.js @ONLY)
