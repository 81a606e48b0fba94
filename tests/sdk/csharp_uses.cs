// Calls each of the twelve declarations of examples/csharp/TdApi.cs with the argument and
// result types of the C header (uint for every 32-bit value, out uint for every pointer to a
// result), so that a missing function or a wrong type fails the compilation. Compiled with the
// example, never run.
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
    }
}
