find_package(OpenSSL REQUIRED)
fuzz_target(base64_fuzz SOURCES base64_fuzz_target.cpp LIBS fw_encoding OpenSSL::Crypto
  FOLDERS framework/encoding SEEDS corpus/base64)
