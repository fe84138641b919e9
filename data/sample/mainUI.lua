-- Interface script of the sample work folder, run by the GUI after the start script.
print("mainUI.lua: interface script ran")
