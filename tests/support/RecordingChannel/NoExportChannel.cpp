// A LinkAgent.dll without GetChannelProxy, for the plug-in's hostile-library tests.
extern "C" __declspec(dllexport) int NotTheChannel()
{
    return 0;
}
