// TdApi.cs - the twelve functions of TDAPI.dll declared for C# (P/Invoke), with the result
// codes and the other numbers of tdapi.h. Add this file to a program of your own; it has no
// Main. TdApiDemo.cs is a small program that uses it.
//
// Two rules:
// - The functions use the stdcall convention: every declaration says
//   CallingConvention.StdCall (the default of DllImport on 32-bit Windows, written out so that
//   nobody has to know that).
// - This SDK's TDAPI.dll, the @TDAPI_BITS@-bit one, loads only into a @TDAPI_BITS@-bit process. Build
//   for @TDAPI_DOTNET_PLATFORM@ (<PlatformTarget>@TDAPI_DOTNET_PLATFORM@</PlatformTarget>, or csc/mcs
//   -platform:@TDAPI_DOTNET_PLATFORM@): @TDAPI_ANYCPU_NOTE@ BadImageFormatException when it
//   calls the first function.
//
// Every function returns a 32-bit result code, declared here as uint (0 is success; the TDERR_
// codes have bit 28 set). Out-parameters are 32-bit numbers (out uint).
//
// A request to the manager blocks the calling thread until the manager answers, without a time
// limit, and a start blocks it for up to about two minutes: call them away from a UI thread.
//
// The project's tests compile this file with Mono's C# compiler (mcs -platform:@TDAPI_DOTNET_PLATFORM@), with the
// demo and with a program of their own. It is not run there: TDAPI.dll is a Windows DLL, and
// running a program needs Windows (or a .NET runtime inside Wine, which the tests do not
// install).
//
//   mcs -platform:@TDAPI_DOTNET_PLATFORM@ -out:MyProgram.exe TdApi.cs MyProgram.cs
//   csc -platform:@TDAPI_DOTNET_PLATFORM@ -out:MyProgram.exe TdApi.cs MyProgram.cs
using System;
using System.Runtime.InteropServices;

namespace Tandrel
{
    /// <summary>TDAPI.dll as C# sees it.</summary>
    public static class TdApi
    {
        private const string Dll = "TDAPI.dll";

        public const uint TD_OK = 0x00000000;
        public const uint TDERR_NOT_RUNNING = 0x10000001;
        public const uint TDERR_BAD_TYPE = 0x10000002;
        public const uint TDERR_NOT_CONFIRMED = 0x10000003;
        public const uint TDERR_SETTING_WRITE = 0x10000004;
        public const uint TDERR_BAD_APP_STATUS = 0x10000005;
        public const uint TDERR_STOP_FAILED = 0x10000006;
        public const uint TDERR_PATH_READ = 0x10000007;
        public const uint TDERR_LAUNCH_FAILED = 0x10000008;
        public const uint TDERR_BAD_COMM_STATUS = 0x10000009;
        public const uint TDERR_NULL_POINTER = 0x1000000A;

        public const uint TD_API_VERSION = 0x00010002;

        // How long a call waits for a manager that takes no messages, in milliseconds.
        public const uint TD_HANG_LIMIT_MS = 30000;

        public const uint TD_COMM_LOCAL = 0;
        public const uint TD_COMM_MODEM = 1;
        public const uint TD_COMM_NETWORK = 2;
        public const uint TD_COMM_INFRARED = 3;
        public const uint TD_COMM_USB = 4;
        public const uint TD_COMM_OFF = 0;
        public const uint TD_COMM_ON = 1;

        public const uint TD_APP_STOP = 0;
        public const uint TD_APP_START = 1;
        public const uint TD_APP_RESTART = 2;

        public const uint TD_LAUNCH_R = 0x00000001;
        public const uint TD_LAUNCH_D = 0x00000002;
        public const uint TD_LAUNCH_V = 0x00000010;
        public const uint TD_LAUNCH_L1 = 0x00000100;
        public const uint TD_LAUNCH_L2 = 0x00000200;
        public const uint TD_LAUNCH_IC = 0x00001000;
        public const uint TD_LAUNCH_C = 0x00010000;

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern uint TdGetApiVersion(out uint version);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern uint TdGetSyncStatus(out uint status);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern uint TdCheckApiStatus();

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern uint TdDisplayCustomDlg();

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern uint TdDisplaySetupDlg();

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern uint TdDisplayLog(uint value);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern uint TdResetComm();

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern uint TdSetCommStatus(uint type, uint status);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern uint TdGetCommStatus(uint type, out uint status);

        /// <summary>Returns the manager's own reply when it runs, not a result code.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern uint TdRefreshConduitInfo();

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern uint TdSetAppStatus(uint request, uint flags);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern uint TdDisplayFileLink(uint value);
    }
}
