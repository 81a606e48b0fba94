// TdApiDemo.cs - a small program that uses the declarations of TdApi.cs: the interface
// version, whether the manager runs (starting it if not) and the USB transport.
//
//   mcs -platform:@TDAPI_DOTNET_PLATFORM@ -out:TdApiDemo.exe TdApi.cs TdApiDemo.cs
//   csc -platform:@TDAPI_DOTNET_PLATFORM@ -out:TdApiDemo.exe TdApi.cs TdApiDemo.cs
//
// Build it for @TDAPI_DOTNET_PLATFORM@: this SDK's TDAPI.dll, the @TDAPI_BITS@-bit one, loads only
// into a @TDAPI_BITS@-bit process. Put TDAPI.dll next to TdApiDemo.exe.
using System;

namespace Tandrel
{
    internal static class Demo
    {
        private static int Main()
        {
            if (IntPtr.Size != @TDAPI_POINTER_BYTES@)
            {
                Console.Error.WriteLine("This is not a @TDAPI_BITS@-bit process; the @TDAPI_BITS@-bit " +
                                        "TDAPI.dll cannot be loaded. Build with " +
                                        "-platform:@TDAPI_DOTNET_PLATFORM@.");
                return 1;
            }

            uint version;
            if (TdApi.TdGetApiVersion(out version) != TdApi.TD_OK)
            {
                return 1;
            }
            Console.WriteLine("interface version {0}.{1}", version >> 16, version & 0xFFFF);

            switch (TdApi.TdCheckApiStatus())
            {
                case TdApi.TD_OK:
                    Console.WriteLine("the manager runs and serves this interface");
                    break;
                case TdApi.TDERR_NOT_CONFIRMED:
                    Console.WriteLine("a manager runs but does not serve this interface");
                    return 1;
                case TdApi.TDERR_NOT_RUNNING:
                    Console.WriteLine("the manager is not running; starting it");
                    uint started = TdApi.TdSetAppStatus(TdApi.TD_APP_START, TdApi.TD_LAUNCH_V);
                    if (started != TdApi.TD_OK)
                    {
                        Console.WriteLine("start failed: 0x{0:X8}", started);
                        return 1;
                    }
                    break;
                default:
                    return 1;
            }

            uint usb;
            if (TdApi.TdGetCommStatus(TdApi.TD_COMM_USB, out usb) == TdApi.TD_OK)
            {
                Console.WriteLine("usb: {0}", usb != 0 ? "on" : "off");
            }
            return 0;
        }
    }
}
