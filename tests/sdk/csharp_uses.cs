// A program of a user's own around the declarations of examples/csharp/TdApi.cs: it has its
// own Main, which the declarations must leave it (two entry points fail with CS0017), and it
// calls each of the twelve functions with the argument and result types of the C header (uint
// for every 32-bit value, out uint for every pointer to a result), so that a missing function
// or a wrong type fails the compilation. Compiled, never run.
namespace Tandrel.Checks
{
    internal static class UsesEveryFunction
    {
        internal static uint CallAll()
        {
            uint value;
            uint result = TdApi.TdGetApiVersion(out value);
            result |= TdApi.TdGetSyncStatus(out value);
            result |= TdApi.TdCheckApiStatus();
            result |= TdApi.TdDisplayCustomDlg();
            result |= TdApi.TdDisplaySetupDlg();
            result |= TdApi.TdDisplayLog(0xFFFFFFFFu);
            result |= TdApi.TdResetComm();
            result |= TdApi.TdSetCommStatus(TdApi.TD_COMM_USB, TdApi.TD_COMM_ON);
            result |= TdApi.TdGetCommStatus(TdApi.TD_COMM_LOCAL, out value);
            result |= TdApi.TdRefreshConduitInfo();
            result |= TdApi.TdSetAppStatus(TdApi.TD_APP_RESTART, TdApi.TD_LAUNCH_D | TdApi.TD_LAUNCH_V);
            result |= TdApi.TdDisplayFileLink(value);
            return result;
        }

        private static int Main(string[] arguments)
        {
            return arguments.Length == 1 && arguments[0] == "--all" && CallAll() != 0 ? 1 : 0;
        }
    }
}
