# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Run by CPack once the programs are installed, stripped, in its staging
# folder, and before they are zipped. First removes the packages and
# signatures of an earlier run, signed or not, so that a run leaves only its
# own. Then, when a certificate is given, signs greet.exe and the kit's
# greet-tests.exe with Authenticode (SHA-256), verifies each signature
# against the certificate's chain and dates, and keeps it apart, as
# greet.exe.sig, which cpack-signatures.cmake puts beside the packages once
# they are made. A signed release is reproducible: given the folder of its
# signatures instead (GREET_SIGNATURES), each is attached to this unsigned
# build, which gives the released file, and is verified and kept as if it
# had been made here. Any failure stops packaging with one line that says
# why, and leaves no package or signature, nor anything of the run in
# CPack's staging folder.
# The released signatures, read before the folder they may be in is emptied.
set(released ${CPACK_TOPLEVEL_DIRECTORY}/released)
file(REMOVE_RECURSE ${released})
if(CPACK_GREET_SIGNATURES)
  file(GLOB given "${CPACK_GREET_SIGNATURES}/*.exe.sig")
  file(COPY ${given} DESTINATION ${released})
endif()
file(GLOB earlier "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}*.zip"
  "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}*.zip.sha256" "${CPACK_PACKAGE_DIRECTORY}/*.exe.sig"
  "${CPACK_PACKAGE_DIRECTORY}/*.exe.sig.sha256")
# This run's signatures wait here for its packages.
set(signatures ${CPACK_TOPLEVEL_DIRECTORY}/signatures)
file(REMOVE_RECURSE ${earlier} ${signatures})
if(NOT CPACK_GREET_SIGNING_CERT AND NOT CPACK_GREET_SIGNATURES)
  return()
endif()

# Seconds that a call to a tool may take, a time-stamp server's answer included.
set(limit 30)
# greet_run(OUT COMMAND...): OUT_OK true when COMMAND succeeds, OUT its
# output and errors. A COMMAND that has not ended in time refuses to sign.
macro(greet_run out)
  execute_process(COMMAND ${ARGN} INPUT_FILE /dev/null OUTPUT_VARIABLE ${out} ERROR_VARIABLE ${out}
    RESULT_VARIABLE status TIMEOUT ${limit})
  set(${out}_OK FALSE)
  if(status EQUAL 0)
    set(${out}_OK TRUE)
  elseif(status MATCHES "timeout")
    set(command ${ARGN})
    if(command MATCHES ";-ts;")
      greet_refuse("the time-stamp server ${CPACK_GREET_TIMESTAMP_URL} did not answer within ${limit} s")
    endif()
    # The tool, after what pipes the passphrase into it.
    list(FIND command COMMAND pipe)
    math(EXPR at "${pipe} + 1")
    list(GET command ${at} tool)
    greet_refuse("${tool} did not end within ${limit} s")
  endif()
endmacro()
# greet_refuse(REASON): returns from greet_sign with the reason.
macro(greet_refuse reason)
  set(refusal "${reason}" PARENT_SCOPE)
  return()
endmacro()

# greet_check_certificate(): the key opens and is the certificate's, and the
# certificate is for code signing and verifies against its chain now.
macro(greet_check_certificate)
  # The passphrase of the key only from a file, never on a command line; an
  # empty one where none is given, so that no tool waits for one on a
  # terminal. osslsigncode reads the file's first line without its line end,
  # CR LF too; openssl, given the file, would keep the CR.
  set(openssl_pass -passin pass:)
  set(osslsigncode_pass)
  set(first_line)
  if(CPACK_GREET_SIGNING_PASSFILE)
    set(first_line sed -e "s/\r$//" -e q ${CPACK_GREET_SIGNING_PASSFILE} COMMAND)
    set(openssl_pass -passin stdin)
    set(osslsigncode_pass -readpass ${CPACK_GREET_SIGNING_PASSFILE})
  endif()
  greet_run(public ${first_line} ${CPACK_GREET_OPENSSL} pkey -in ${key} -pubout ${openssl_pass})
  if(NOT public_OK)
    file(READ ${key} text)
    if(text MATCHES "ENCRYPTED" AND NOT CPACK_GREET_SIGNING_PASSFILE)
      greet_refuse("the key ${key} is encrypted: name a file holding its passphrase with GREET_SIGNING_PASSFILE")
    elseif(CPACK_GREET_SIGNING_PASSFILE)
      greet_refuse("the key ${key} does not open with the passphrase in ${CPACK_GREET_SIGNING_PASSFILE}")
    endif()
    greet_refuse("${key} is not a private key in PEM")
  endif()
  greet_run(certified ${CPACK_GREET_OPENSSL} x509 -in ${cert} -noout -pubkey -subject -nameopt oneline)
  if(NOT certified_OK)
    greet_refuse("${cert} does not begin with a certificate in PEM")
  endif()
  string(REGEX MATCH "subject=([^\n]*)" _ "${certified}")
  set(subject "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "subject=[^\n]*\n?" "" certified "${certified}")
  if(NOT certified STREQUAL public)
    greet_refuse("the key ${key} is not the key of the certificate of ${subject}")
  endif()
  # A certificate limited to other uses than code signing, as Windows and
  # osslsigncode read its extended key usage; one without is for any use.
  greet_run(usage ${CPACK_GREET_OPENSSL} x509 -in ${cert} -noout -ext extendedKeyUsage)
  string(REGEX MATCH "Extended Key Usage:[^\n]*\n *([^\n]*)" usage "${usage}")
  set(uses "${CMAKE_MATCH_1}")
  if(usage AND NOT uses MATCHES "Code Signing")
    greet_refuse("the certificate of ${subject} is not for code signing, only for: ${uses}")
  endif()
  # The chain and the dates of each certificate in it, as they stand now.
  greet_run(chain ${CPACK_GREET_OPENSSL} verify -CAfile ${cert} -purpose any ${cert})
  if(NOT chain_OK)
    string(REGEX MATCH "error [0-9]+ at [0-9]+ depth lookup: ([^\n]*)" _ "${chain}")
    greet_refuse("the certificate of ${subject} does not verify against its chain in ${cert}: ${CMAKE_MATCH_1}")
  endif()
endmacro()

# greet_sign_anew(): PROGRAM.signed, PROGRAM signed with the certificate, and
# what to verify it against.
macro(greet_sign_anew)
  set(sign ${CPACK_GREET_OSSLSIGNCODE} sign -certs ${cert} -key ${key} ${osslsigncode_pass} -h sha256)
  set(timestamp)
  if(CPACK_GREET_TIMESTAMP_URL)
    set(timestamp -ts ${CPACK_GREET_TIMESTAMP_URL})
  endif()
  greet_run(signed ${sign} ${timestamp} -in ${program} -out ${program}.signed)
  if(NOT signed_OK)
    greet_run(untimed ${sign} -in ${program} -out ${program}.untimed)
    file(REMOVE ${program}.untimed)
    if(timestamp AND untimed_OK)
      greet_refuse("the time-stamp server ${CPACK_GREET_TIMESTAMP_URL} gave no time stamp for ${name}")
    endif()
    string(REGEX MATCHALL "[^\n]+" lines "${signed}")
    list(GET lines 0 first)
    greet_refuse("osslsigncode could not sign ${name}: ${first}")
  endif()
  set(against -CAfile ${cert})
  if(timestamp)
    list(APPEND against -TSA-CAfile ${CPACK_GREET_TIMESTAMP_CA})
  endif()
endmacro()

# greet_attach(): PROGRAM.signed, PROGRAM with the released signature of its
# name attached, and what to verify it against: the certificates that the
# signature carries, which reach the root as signing requires, and
# GREET_TIMESTAMP_CA for its time stamp.
macro(greet_attach)
  set(sig ${CPACK_GREET_SIGNATURES}/${name}.sig)
  if(NOT EXISTS ${released}/${name}.sig)
    greet_refuse("no ${name}.sig in ${CPACK_GREET_SIGNATURES}")
  endif()
  set(carried ${released}/${name}.certs)
  greet_run(certificates ${CPACK_GREET_OPENSSL} pkcs7 -inform DER -in ${released}/${name}.sig -print_certs
    -out ${carried})
  if(NOT certificates_OK)
    greet_refuse("${sig} is not a signature: it holds no certificates that openssl can read")
  endif()
  set(against -CAfile ${carried} -TSA-CAfile ${CPACK_GREET_TIMESTAMP_CA})
  greet_run(signed ${CPACK_GREET_OSSLSIGNCODE} attach-signature -sigin ${released}/${name}.sig ${against}
    -in ${program} -out ${program}.signed)
  set(timestamp)
  if(signed MATCHES "\tTimestamp time: ")
    set(timestamp TRUE)
  endif()
  if(signed MATCHES "MISMATCH")
    greet_refuse("${sig} is not the signature of this ${name}: it signs a file of other bytes")
  elseif(NOT EXISTS ${program}.signed)
    string(REGEX MATCHALL "[^\n]+" lines "${signed}")
    list(GET lines 0 first)
    greet_refuse("osslsigncode could not attach ${sig}: ${first}")
  endif()
endmacro()

function(greet_sign)
  set(cert ${CPACK_GREET_SIGNING_CERT})
  set(key ${CPACK_GREET_SIGNING_KEY})
  if(NOT CPACK_GREET_SIGNATURES)
    greet_check_certificate()
  endif()
  file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/greet.exe" "${CPACK_TEMPORARY_DIRECTORY}/greet-tests.exe")
  if(NOT programs MATCHES "/greet\\.exe(;|$)")
    greet_refuse("no greet.exe under ${CPACK_TEMPORARY_DIRECTORY}")
  endif()
  foreach(program ${programs})
    get_filename_component(name ${program} NAME)
    file(REMOVE ${program}.signed)
    if(CPACK_GREET_SIGNATURES)
      greet_attach()
    else()
      greet_sign_anew()
    endif()
    # osslsigncode's verify exits 0 even when a check fails: its lines say.
    greet_run(verified ${CPACK_GREET_OSSLSIGNCODE} verify ${against} -in ${program}.signed)
    string(REGEX MATCH "[^\n]*[Ff]ailed[^\n]*" failure "${verified}")
    # The line of osslsigncode's that names the check, rather than OpenSSL's.
    if(verified MATCHES "\n([^\n]*: failed)\n")
      set(failure "${CMAKE_MATCH_1}")
    endif()
    # The signature itself first: a time stamp countersigns it, and fails with it.
    if(NOT verified MATCHES "\nSignature verification: ok\n" OR NOT verified MATCHES "\nSucceeded\n?$")
      greet_refuse("the signature of ${name} does not verify: ${failure}")
    endif()
    if(timestamp AND NOT verified MATCHES "\nTimestamp Server Signature verification: ok\n")
      string(REGEX MATCH "\n\tError: ([^\n]*)" _ "${verified}")
      greet_refuse("the time stamp of ${name} does not verify against GREET_TIMESTAMP_CA, ${CPACK_GREET_TIMESTAMP_CA}: ${CMAKE_MATCH_1}")
    endif()
    if(failure)
      greet_refuse("the signature of ${name} does not verify: ${failure}")
    endif()
    file(RENAME ${program}.signed ${program})
    greet_run(extracted ${CPACK_GREET_OSSLSIGNCODE} extract-signature -in ${program}
      -out ${signatures}/${name}.sig)
    if(NOT extracted_OK)
      greet_refuse("osslsigncode could not extract the signature of ${name}")
    endif()
  endforeach()
endfunction()

file(MAKE_DIRECTORY ${signatures})
greet_sign()
if(refusal)
  # CPack goes on to zip its staging folder, which is then empty.
  file(REMOVE_RECURSE ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages)
  # CMake's own error only stops CPack; the line before it is the reason.
  message(NOTICE "signing greet.exe failed: ${refusal}")
  message(FATAL_ERROR)
endif()
