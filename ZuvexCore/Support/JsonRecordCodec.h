#pragma once

// The members of the codecs that are compiled apart (json::detail::SeparateRecordCodec), for the
// files that compile them: ZUVEX_JSON_RECORD_CODEC(T) there, once per type, at global scope. Any
// other file reads and writes those types through calls, without compiling their members again.

#include "ZuvexCore/Support/Json.h"

namespace zuvex::json::detail {

template<class T>
T SeparateRecordCodec<T>::fromObject(const QJsonObject& object)
{
    return RecordCodec<T>::fromObject(object);
}

template<class T>
QJsonValue SeparateRecordCodec<T>::encode(const T& in)
{
    return RecordCodec<T>::encode(in);
}

template<class T>
void SeparateRecordCodec<T>::write(JsonWriter& w, const T& in)
{
    RecordCodec<T>::write(w, in);
}

} // namespace zuvex::json::detail

#define ZUVEX_JSON_RECORD_CODEC(T) template struct zuvex::json::detail::SeparateRecordCodec<T>;
//! In a file that compiles some of the codecs: a codec another such file compiles, so that this
//! one calls it rather than compiling it once more for the records that hold it.
#define ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(T) extern template struct zuvex::json::detail::SeparateRecordCodec<T>;
