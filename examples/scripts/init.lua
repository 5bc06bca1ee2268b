-- A starting scripts/init.lua for the Brindlemark demo world. Copy it into the "scripts" folder
-- of the client's configuration directory (~/.config/Brindlemark/scripts/init.lua on Linux) and
-- type //reload, or start the client. A file named after your character in lower case
-- (scripts/aldric.lua) runs when that character logs in.

-- Aliases: "gs hello" becomes "gossip hello"; "ks" walks to the cellar rat and attacks it.
alias("^gs (.+)$", "gossip $1")
alias("^ks$", "open south\nsouth\ndown\nkill rat")
-- A function alias: "heal?" says how much health a heal would bring back now.
alias("^heal\\?$", function()
  if not last then
    echo("No vitals seen yet.")
  else
    echo(string.format("A heal would bring %d of the %d missing health.",
                       math.min(30, last.max_hp - last.hp), last.max_hp - last.hp))
  end
end)

-- Heal when health falls below a third, at most once every four seconds, while mana lasts
-- ("cast heal" costs 15 mana on the demo server).
last = nil
local healing = false
on("vitals", function(v)
  last = v
  if healing or v.max_hp == 0 or v.hp * 3 >= v.max_hp or v.mana < 15 then return end
  healing = true
  send("cast heal")
  echo("\27[1m\27[36m[auto-heal at " .. v.hp .. "/" .. v.max_hp .. "]\27[0m")
  timer(4, function() healing = false end)
end)

-- Kills are highlighted and counted; the count survives restarts in var.
trigger("^You have slain (.+)!$", function(m)
  var.kills = (var.kills or 0) + 1
  echo("Kills so far: " .. var.kills)
end, {color = "bright_yellow"})

-- Quiet the "You are too drained to cast." line, and mark being hungry for mana in magenta.
trigger("You are too drained to cast.", function() end, {plain = true, gag = true})
trigger("^You know these spells", function() end, {color = "magenta"})

-- Greet whoever gossips first after you log in, once.
local greeted = true
on("login", function(name)
  echo("Welcome back, " .. name .. ". Kills so far: " .. (var.kills or 0))
  me, greeted = name, false
end)
on("channel", function(channel, text)
  local who = text:match("^%[gossip%] (%a+):")
  if channel == "gossip" and who and who ~= me and not greeted then
    greeted = true
    send("gossip Hello, " .. who .. "!")
  end
end)
