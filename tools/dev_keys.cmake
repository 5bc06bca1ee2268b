# At build time the key tool makes a development key set in the build tree (never in the source
# tree): a root key pair, server and client key sets endorsed by the root, and the client's key
# sealed under a generated passphrase. krel_dev_keys compiles the root public key text and the
# sealed client key into the client as its default keys. The demo server reads server.key from
# BRINDLEMARK_DEV_KEY_DIR.
#
# A build made for others (the Debian package) leaves them out with BRINDLEMARK_EMBED_DEV_KEYS=OFF:
# a key made on the builder's machine, with its passphrase, has no business in a shipped binary,
# and an installed client is always told its keys (the demo server's wrapper prints them).
# (BRINDLEMARK_EMBED_DEV_KEYS is declared in the top-level CMakeLists.txt.)
# krel_no_dev_keys: the same symbols, empty. A development tree links it into package copies of
# the client and the server (packaging/CMakeLists.txt), so the package is made from the objects the
# tests ran, without the keys.
set(no_dev_keys_cpp ${CMAKE_BINARY_DIR}/krel_rpc/dev_keys_none.cpp)
file(WRITE ${no_dev_keys_cpp}
  "// This build embeds no development keys; the client takes its keys from its options.\n"
  "#include \"krel_rpc/dev_keys.h\"\n"
  "const char krel_dev_root_public_key_text[] = \"\";\n"
  "const unsigned char krel_dev_client_key_blob[] = {0};\n"
  "const int krel_dev_client_key_blob_length = 0;\n"
  "const char krel_dev_client_key_passphrase[] = \"\";\n")
brindlemark_add_library(krel_no_dev_keys SOURCES ${no_dev_keys_cpp})
if(NOT BRINDLEMARK_EMBED_DEV_KEYS)
  add_library(krel_dev_keys ALIAS krel_no_dev_keys)
  return()
endif()

set(BRINDLEMARK_DEV_KEY_DIR ${CMAKE_BINARY_DIR}/krel_rpc/dev_keys CACHE INTERNAL "development key set")
set(dev_key_files
  ${BRINDLEMARK_DEV_KEY_DIR}/root.pub
  ${BRINDLEMARK_DEV_KEY_DIR}/server.key
  ${BRINDLEMARK_DEV_KEY_DIR}/client.sealed
  ${BRINDLEMARK_DEV_KEY_DIR}/client.passphrase)
add_custom_command(
  OUTPUT ${dev_key_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BRINDLEMARK_DEV_KEY_DIR}
  COMMAND brindlemark-keytool dev-set --dir ${BRINDLEMARK_DEV_KEY_DIR} --bits 3072
  DEPENDS brindlemark-keytool
  COMMENT "Making the development key set"
  VERBATIM)
set(dev_keys_cpp ${CMAKE_BINARY_DIR}/krel_rpc/dev_keys.cpp)
add_custom_command(
  OUTPUT ${dev_keys_cpp}
  COMMAND brindlemark-keytool embed
          --root-public ${BRINDLEMARK_DEV_KEY_DIR}/root.pub
          --client-blob ${BRINDLEMARK_DEV_KEY_DIR}/client.sealed
          --passphrase-file ${BRINDLEMARK_DEV_KEY_DIR}/client.passphrase
          --out ${dev_keys_cpp}
  DEPENDS ${dev_key_files}
  COMMENT "Embedding the development root key and sealed client key"
  VERBATIM)
brindlemark_add_library(krel_dev_keys SOURCES ${dev_keys_cpp})
target_compile_definitions(krel_dev_keys INTERFACE
  BRINDLEMARK_DEV_KEY_DIR="${BRINDLEMARK_DEV_KEY_DIR}")
