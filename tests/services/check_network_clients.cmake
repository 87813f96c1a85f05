# Fails when a source of the program talks to the network other than through the one
# bounded exchange (src/services/http_exchange.cpp, which goes through libcurl): a socket
# or Qt's network access manager elsewhere would bring back what the exchange rules out:
# the user's language in every request, inflated replies, unbounded headers, lax framing
# and no deadline for the whole exchange.
#
# Run as: cmake -DSOURCE_DIR=<src> -P check_network_clients.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR is not a folder: ${SOURCE_DIR}")
endif()

set(_exchange "services/http_exchange.cpp")
# Qt's own clients and sockets anywhere; libcurl outside the exchange.
set(_qt_clients "QtNetwork|QAbstractSocket|QTcpSocket|QSslSocket|QUdpSocket|QNetworkAccessManager|QNetworkReply|QNetworkRequest")
file(GLOB_RECURSE _files "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(LENGTH _files _count)
if(_count EQUAL 0)
  message(FATAL_ERROR "No sources found under ${SOURCE_DIR}")
endif()
set(_places 0)
foreach(_file IN LISTS _files)
  file(RELATIVE_PATH _shown "${SOURCE_DIR}" "${_file}")
  file(STRINGS "${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]((${_qt_clients})[\">/]|curl/)")
  foreach(_line IN LISTS _lines)
    if(_shown STREQUAL _exchange AND _line MATCHES "curl/")
      continue()
    endif()
    string(STRIP "${_line}" _line)
    message("${_shown}: a network client beside the bounded exchange: ${_line}")
    math(EXPR _places "${_places} + 1")
  endforeach()
endforeach()

if(_places GREATER 0)
  message(FATAL_ERROR "${_places} place(s) talk to the network beside the bounded exchange")
endif()
message("${_count} sources reach the network through the bounded exchange alone")
