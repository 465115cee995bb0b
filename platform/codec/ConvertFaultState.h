#pragma once
// The stream's side of ConvertFaultInjection.h.

namespace tw::codec {

// 0 when this Convert call may go on; otherwise the result it must fail with.
int TakeConvertFault();

}  // namespace tw::codec
